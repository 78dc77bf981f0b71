#include "RowOutcome.h"

#include "Artwork.h"
#include "CMyListCtrl.h"
#include "WorkFileModel.h"
#include "job/BatchOptions.h"
#include "work/Messages.h"

namespace varnok {

RowOutcome DecideRowOutcome(int result, int32_t jobKind, const EncDecOption& option,
                            const EncDecWork& work, const std::u16string& jobPath) {
    RowOutcome outcome;
    outcome.status = QString::fromStdU16String(work.resultText);
    if (result != 1) {
        outcome.shape = RowOutcome::Shape::Failed;
        outcome.flag = QStringLiteral("-1");
        outcome.image = jobKind == kCheck && work.resultText == msg::kNotScrambled
                            ? IMG_UNRECOGNISED
                            : IMG_FAILED;
        return outcome;
    }
    outcome.flag = QStringLiteral("1");
    if (jobKind == kCheck) {
        outcome.shape = RowOutcome::Shape::Checked;
        outcome.image = IMG_SCRAMBLED;
    } else if (option.overwrite) {
        outcome.shape = RowOutcome::Shape::InPlaceDone;
        outcome.image = jobKind == kScramble ? IMG_SCRAMBLED : IMG_DONE;
        if (const auto moved = PathAfterJob(result, jobKind, option, work, jobPath)) {
            outcome.newPath = QString::fromStdU16String(*moved);
        }
    } else {
        outcome.shape = RowOutcome::Shape::NewFile;
        outcome.image = IMG_DONE;
    }
    return outcome;
}

void WriteRowOutcome(CMyListCtrl& list, int row, const RowOutcome& outcome) {
    switch (outcome.shape) {
        case RowOutcome::Shape::InPlaceDone:
            if (outcome.newPath && *outcome.newPath != list.CellText(row, COL_PATH)) {
                list.SetCell(row, COL_PATH, *outcome.newPath, -1);
            }
            list.SetCell(row, COL_PATH, std::nullopt, outcome.image);
            list.SetCell(row, COL_STATUS, outcome.status, -1);
            list.SetCell(row, COL_RESULT, outcome.flag, -1);
            break;
        case RowOutcome::Shape::Checked:
            list.SetCell(row, COL_PATH, std::nullopt, outcome.image);
            list.SetCell(row, COL_STATUS, outcome.status, -1);
            list.SetCell(row, COL_RESULT, outcome.flag, -1);
            break;
        case RowOutcome::Shape::NewFile:
            list.SetCell(row, COL_PATH, std::nullopt, outcome.image);
            if (row < list.RowCount()) {
                list.SetCell(row, COL_STATUS,
                             CMyListCtrl::MakeSuccessText(list.CellText(row, COL_STATUS)), -1);
            }
            list.SetCell(row, COL_RESULT, outcome.flag, -1);
            break;
        case RowOutcome::Shape::Failed:
            list.SetCell(row, COL_STATUS, outcome.status, -1);
            list.SetCell(row, COL_RESULT, outcome.flag, -1);
            list.SetCell(row, COL_PATH, std::nullopt, outcome.image);
            break;
    }
}

}  // namespace varnok
