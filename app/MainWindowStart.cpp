#include "MainWindowStart.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include "CMyListCtrl.h"
#include "CVarnokDlg.h"
#include "StartingJobKind.h"
#include "WorkFileModel.h"

namespace varnok {

std::unique_ptr<CVarnokDlg> OpenMainWindow(MessageBoxes& boxes,
                                           const std::vector<std::string>& files) {
    auto dialog = std::make_unique<CVarnokDlg>(boxes);
    QStringList paths;
    paths.reserve(static_cast<qsizetype>(files.size()));
    // Names decode as Qt decodes every file name; one that is not in the system's encoding then
    // names no file and is left out, as it is from a drop.
    for (const std::string& file : files) {
        paths.push_back(QFile::decodeName(QByteArray::fromStdString(file)));
    }
    CMyListCtrl* list = dialog->List();
    list->AddFiles(paths);
    // The job follows the files listed: those left out (folders, missing paths) are not opened.
    QStringList listed;
    for (int row = 0; row < list->RowCount(); ++row) listed << list->CellText(row, COL_PATH);
    dialog->ChooseStartingJobKind(JobKindForStartingFiles(listed));
    dialog->show();
    return dialog;
}

}  // namespace varnok
