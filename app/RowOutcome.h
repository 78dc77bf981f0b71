// What a list row shows after its job: the image, the status text, the flag and, after an
// in-place job with the current method, the file's new path.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "job/RunJob.h"
#include "work/JobOption.h"

namespace varnok {

class CMyListCtrl;

struct RowOutcome {
    enum class Shape {
        InPlaceDone,  // scramble or restore in place: new path, image, status, flag
        Checked,      // check: image, status, flag
        NewFile,  // scramble or restore into a new file: image, "작업 성공. " + old status, flag
        Failed,   // status, flag, then the image
    };
    Shape shape = Shape::Failed;
    int image = 0;
    QString status;  // the result text; unused for NewFile, whose status builds on the row's
    QString flag;
    std::optional<QString> newPath;
};

// What the row of `jobPath` shows after its job ran with `option` and ended as `job`: the
// option's kind and output choice give the shape, the outcome's code the image of a failure.
RowOutcome DecideRowOutcome(const JobOutcome& job, const EncDecOption& option,
                            const std::u16string& jobPath);

// Writes the outcome into `row`, each cell in the order the shape names, only while the row
// exists. User-interface thread.
void WriteRowOutcome(CMyListCtrl& list, int row, const RowOutcome& outcome);

}  // namespace varnok
