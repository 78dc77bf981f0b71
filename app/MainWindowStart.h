// The main window as the program opens it: created, the files named on the command line listed
// by the rules of a drop onto the list (folders, missing paths and duplicates left out, the
// order kept), the job chosen by the listed files (복원하기 when all are scrambled files), then
// shown. The program and its tests open the window through this one function.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace varnok {

class CVarnokDlg;
class MessageBoxes;

// `files` are paths as bytes (ParseStartArguments' files). Needs a QApplication.
std::unique_ptr<CVarnokDlg> OpenMainWindow(MessageBoxes& boxes,
                                           const std::vector<std::string>& files);

}  // namespace varnok
