#include "CVarnokApp.h"

#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Artwork.h"
#include "CMiniDlg.h"
#include "CVarnokDlg.h"
#include "CommandLine.h"
#include "DisplayProbe.h"
#include "MainWindowStart.h"
#include "MessageBoxes.h"
#include "ProjectInfo.h"
#include "QtTranslations.h"
#include "SingleJob.h"
#include "TerminalProgress.h"
#include "WindowSlot.h"
#include "WorkerThread.h"
#include "platform/Text.h"

#ifndef VARNOK_VERSION
#define VARNOK_VERSION "0.0.0"
#endif

namespace varnok {

namespace {

// Qt reads options of its own from the arguments (-platform, -style, ...); the program's
// arguments are its own, so Qt sees only the program's name.
struct QtArguments {
    explicit QtArguments(const char* program) : name(program ? program : "varnok") {}
    std::string name;
    char* argv[2] = {name.data(), nullptr};
    int argc = 1;
};

void StartQt(const std::string& platform) {
    if (!platform.empty()) setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    QApplication::setApplicationName(QStringLiteral("varnok"));
    // No display name: Qt would add it to every caption that differs from it, and the help
    // window's caption is "Varnok 도움말" alone.
    QApplication::setApplicationVersion(QStringLiteral(VARNOK_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("varnok"));
}

}  // namespace

int CVarnokApp::InitInstance(const std::vector<std::string>& args, const char* program) {
    const StartRequest request = ParseStartArguments(args);
    switch (request.mode) {
        case StartRequest::Mode::Quit: return 0;
        case StartRequest::Mode::Help: std::fputs(kDesktopUsage, stdout); return 0;
        case StartRequest::Mode::Version: std::printf("varnok %s\n", VARNOK_VERSION); return 0;
        case StartRequest::Mode::SingleJob: {
            const DisplayChoice display = ProbeDisplay();
            if (!display.available) return RunSingleJobInTerminal(request.path, request.kind);
            return RunSingleJobWindow(request.path, request.kind, display.platform, program);
        }
        case StartRequest::Mode::MainWindow: {
            const DisplayChoice display = ProbeDisplay();
            if (!display.available) {
                std::fprintf(stderr,
                             "varnok: the main window needs a display: %s.\n"
                             "varnok: use 'varnok /encrypt FILE', 'varnok /decrypt FILE' or "
                             "varnok-cli without one.\n",
                             display.reason.c_str());
                return 1;
            }
            return RunMainWindow(display.platform, program, request.files);
        }
    }
    return 0;
}

int CVarnokApp::RunSingleJobWindow(const std::string& path, int kind, const std::string& platform,
                                   const char* program) {
    StartQt(platform);
    QtArguments qtArgs(program);
    QApplication app(qtArgs.argc, qtArgs.argv);
    InstallQtKoreanTranslations();  // before any window: Qt's buttons and menus read Korean
    QApplication::setWindowIcon(ProgramIcon());
    CMiniDlg dialog(path, kind, StandardMessageBoxes());
    // Held while the window is open, so the windows of jobs started together lie apart.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const WindowSlot slot(runtime.isEmpty() ? std::string()
                                            : QFile::encodeName(runtime + "/varnok").toStdString());
    dialog.PlaceInSlot(slot.Number());
    dialog.exec();
    return 0;  // the exit code never tells success from failure
}

int CVarnokApp::RunSingleJobInTerminal(const std::string& path, int kind) {
    LowerThisThreadPriority();
    console::TerminalProgress progress(stderr, isatty(STDERR_FILENO) == 1, "varnok");
    progress.Begin(path);
    const SingleJobResult result = RunSingleJob(path, kind, &progress);
    progress.End();
    if (!result.ok) {
        std::string text;
        Utf16ToUtf8(result.text, text);
        std::fprintf(stderr, "varnok: %s\n", text.c_str());
    }
    return 0;
}

int CVarnokApp::RunMainWindow(const std::string& platform, const char* program,
                              const std::vector<std::string>& files) {
    StartQt(platform);
    QtArguments qtArgs(program);
    QApplication app(qtArgs.argc, qtArgs.argv);
    InstallQtKoreanTranslations();  // before any window: Qt's buttons and menus read Korean
    QApplication::setWindowIcon(ProgramIcon());
    const std::unique_ptr<CVarnokDlg> dialog = OpenMainWindow(StandardMessageBoxes(), files);
    return app.exec() == 0 ? 0 : 1;
}

}  // namespace varnok
