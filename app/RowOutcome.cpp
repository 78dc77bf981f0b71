/*
 * Turns a finished job into a plain description of its row, then writes that description into the
 * list. The decision touches no widget; the shape it picks selects which cells the writer sets and
 * in what order.
 */
#include "RowOutcome.h"

#include "Artwork.h"
#include "CMyListCtrl.h"
#include "WorkFileModel.h"

namespace varnok {

RowOutcome DecideRowOutcome(const JobOutcome& job, const EncDecOption& option,
                            const std::u16string& jobPath) {
    RowOutcome outcome;
    outcome.status = QString::fromStdU16String(job.text);
    if (!job.ok()) {
        outcome.shape = RowOutcome::Shape::Failed;
        outcome.flag = QStringLiteral("-1");
        // Only a check that ends with NotScrambled gets the unrecognised image; a restore ending
        // with the same code gets the failed one.
        outcome.image = option.kind == kCheck && job.code == JobOutcomeCode::NotScrambled
                            ? IMG_UNRECOGNISED
                            : IMG_FAILED;
        return outcome;
    }
    outcome.flag = QStringLiteral("1");
    if (option.kind == kCheck) {
        outcome.shape = RowOutcome::Shape::Checked;
        outcome.image = IMG_SCRAMBLED;
    } else if (option.overwrite) {
        outcome.shape = RowOutcome::Shape::InPlaceDone;
        // After an in-place scramble the file itself is scrambled, so its row gets the same image
        // as a file that a check recognised.
        outcome.image = option.kind == kScramble ? IMG_SCRAMBLED : IMG_DONE;
        // When the job kept the file's name, newPath stays unset and the writer leaves the path
        // text alone.
        if (job.path != jobPath) outcome.newPath = QString::fromStdU16String(job.path);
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
                // This status is built from the row's present text, not from outcome.status, so
                // the row has to exist before its cell is read.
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
