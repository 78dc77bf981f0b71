// Qt's own texts in Korean: the standard buttons of message boxes ("OK"), the line edits'
// context menus, the file dialog. The program's own texts are Korean only, so Qt's Korean
// catalogue of the system (qtbase_ko.qm from Debian's qt6-translations-l10n, in Qt's
// translations folder) is loaded whatever the user's locale.
#pragma once

#include <QString>

namespace varnok {

// The file of Qt's Korean catalogue on this system, where Qt looks for its translations.
QString QtKoreanCatalogue();

// Installs Qt's Korean catalogue into the running application (a QApplication must exist), once;
// call it before any window is made. Returns whether the catalogue is installed; without it Qt's
// texts stay English and the reason is printed on standard error.
bool InstallQtKoreanTranslations();

}  // namespace varnok
