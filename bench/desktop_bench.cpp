// The desktop program's own figures, measured inside a real main window (any Qt platform;
// bench/desktop.sh uses offscreen):
//
//   desktop_bench drop DIR              a drop of every file in DIR onto the list
//       -> "<seconds for the drop> <rows added>"
//   desktop_bench batch KIND FILE...    a batch through the window's worker, KIND one of
//                                       scramble | restore | check, in place for the first two
//       -> "<seconds from Start to the end of the batch> <peak RSS of the process in KiB>"
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QUrl>
#include <cstdio>
#include <cstring>

#include "CMyListCtrl.h"
#include "CVarnokDlg.h"
#include "MessageBoxes.h"

namespace {

// Boxes go to standard error: a benchmark must never wait for a click.
class PrintedBoxes final : public varnok::MessageBoxes {
public:
    void Show(QWidget*, const QString& text) override {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
    }
};

long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int Drop(varnok::CVarnokDlg& dialog, const char* folder) {
    QList<QUrl> urls;
    const QDir dir(QString::fromLocal8Bit(folder));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        urls << QUrl::fromLocalFile(dir.filePath(name));
    }
    QElapsedTimer timer;
    timer.start();
    const int added = dialog.List()->AddDroppedUrls(urls);
    QCoreApplication::processEvents();  // the view takes the new rows in
    std::printf("%.6f %d\n", timer.nsecsElapsed() / 1e9, added);
    return added == urls.size() ? 0 : 1;
}

int Batch(varnok::CVarnokDlg& dialog, const char* kind, int count, char** files) {
    QList<QUrl> urls;
    for (int i = 0; i < count; ++i) urls << QUrl::fromLocalFile(QString::fromLocal8Bit(files[i]));
    dialog.List()->AddDroppedUrls(urls);
    const char* radio = std::strcmp(kind, "check") == 0     ? "checkRadio"
                        : std::strcmp(kind, "restore") == 0 ? "restoreRadio"
                                                            : "scrambleRadio";
    dialog.findChild<QRadioButton*>(QString::fromLatin1(radio))->click();
    QSignalSpy finished(&dialog, &varnok::CVarnokDlg::BatchFinished);
    QElapsedTimer timer;
    timer.start();
    dialog.findChild<QPushButton*>(QStringLiteral("startButton"))->click();
    if (finished.isEmpty() && !finished.wait(3'600'000)) return 1;
    std::printf("%.6f %ld\n", timer.nsecsElapsed() / 1e9, PeakRssKiB());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    PrintedBoxes boxes;
    varnok::CVarnokDlg dialog(boxes);
    dialog.show();
    QCoreApplication::processEvents();
    if (argc == 3 && std::strcmp(argv[1], "drop") == 0) return Drop(dialog, argv[2]);
    if (argc >= 4 && std::strcmp(argv[1], "batch") == 0) {
        return Batch(dialog, argv[2], argc - 3, argv + 3);
    }
    std::fprintf(stderr, "usage: desktop_bench drop DIR | batch KIND FILE...\n");
    return 2;
}
