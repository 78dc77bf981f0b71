// The progress window of "/encrypt FILE" and "/decrypt FILE": its job, its failure message (as
// a recorded box), its close one second after the job, and its refusal to be closed early.
#include <QAccessible>
#include <QMessageBox>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <string>
#include <thread>

#include "AppTestSupport.h"
#include "CMiniDlg.h"
#include "DialogUnits.h"
#include "EngineRunner.h"
#include "MessageBoxes.h"
#include "TestFiles.h"
#include "TwoPassProgress.h"
#include "platform/FileService.h"
#include "work/JobRecords.h"
#include "work/Messages.h"

using namespace varnok;
using namespace varnok::test;

namespace {

constexpr uint64_t kSmallest = 20'480'000;

struct Run {
    bool closed = false;
    QStringList boxes;
    bool boxesOnUiThread = false;
    qint64 msFromJobToClose = -1;
    QList<int> positions;
    bool finishedOk = false;
};

// Shows the window as start-up does and waits until it has closed by itself.
Run RunWindow(const std::string& path, int32_t kind) {
    RecordingBoxes boxes;
    CMiniDlg dialog(path, kind, boxes);
    auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    Run run;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) { run.positions << value; });
    QElapsedTimer sinceJob;
    QObject::connect(&dialog, &CMiniDlg::JobFinished, [&](bool ok) {
        run.finishedOk = ok;
        sinceJob.start();
    });
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    run.closed = finished.wait(30000);
    if (run.closed && sinceJob.isValid()) run.msFromJobToClose = sinceJob.elapsed();
    run.boxes = boxes.Texts();
    run.boxesOnUiThread = boxes.AllShownOn(std::this_thread::get_id());
    return run;
}

// Answers every message box as it shows, recording its caption and text.
class BoxAnswerer final : public QObject {
public:
    BoxAnswerer() { QCoreApplication::instance()->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show) {
            captions << box->windowTitle();
            texts << box->text();
            QTimer::singleShot(0, box, &QMessageBox::accept);
        }
        return false;
    }
    QStringList captions;
    QStringList texts;
};

}  // namespace

class MiniDlgTest : public QObject {
    Q_OBJECT
private slots:
    void templateLayout() {
        RecordingBoxes boxes;
        CMiniDlg dialog("/nonexistent", kScramble, boxes);
        const DialogUnits units(DialogFont(kSmallDialogPointSize));
        QCOMPARE(dialog.size(), units.ToPixels(QSize(220, 6)));
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
        QVERIFY(bar);
        QCOMPARE(bar->geometry(), units.ToPixels(1, 0, 216, 6));
        QVERIFY(!bar->isTextVisible());
    }

    // The window names its job and its file: in its title (the task bar, Alt+Tab) and to a
    // screen reader, whose bar says the same.
    void namesItsJobAndFile_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("job");  // what the bar's description says
        // clang-format off
        QTest::newRow("/encrypt") << "/tmp/movies/a.mp4" << int{kScramble}
                                  << "Varnok - a.mp4 변조하기" << "a.mp4 변조하기";
        QTest::newRow("/decrypt") << "/tmp/movies/a.mp4.vnv" << int{kRestore}
                                  << "Varnok - a.mp4.vnv 복원하기" << "a.mp4.vnv 복원하기";
        QTest::newRow("a relative path") << "b c.bin" << int{kScramble}
                                         << "Varnok - b c.bin 변조하기" << "b c.bin 변조하기";
        // clang-format on
    }
    void namesItsJobAndFile() {
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, job);
        RecordingBoxes boxes;
        CMiniDlg dialog(path.toStdString(), kind, boxes);
        QCOMPARE(dialog.windowTitle(), title);
        QCOMPARE(SpokenName(&dialog), title);
        auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
        QCOMPARE(SpokenName(bar), QStringLiteral("진행률"));
        QCOMPARE(SpokenDescription(bar), job);
    }

    // The failure box of a command run from a file manager names its file and job in its
    // caption (the window's title) and keeps the engine's text, so the boxes of several commands
    // tell their files apart. Real boxes, answered as they show.
    void theFailureBoxNamesItsFile_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("/encrypt") << int{kScramble} << "a.mp4"
                                  << "Varnok - a.mp4 변조하기";
        QTest::newRow("/decrypt") << int{kRestore} << "b.mp4.vnv"
                                  << "Varnok - b.mp4.vnv 복원하기";
    }
    void theFailureBoxNamesItsFile() {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        TempDir dir;
        const std::string path = dir / name.toStdString();  // missing: the job fails
        BoxAnswerer answerer;
        ModalMessageBoxes boxes;
        CMiniDlg dialog(path, kind, boxes);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        QVERIFY(finished.wait(30000));
        QCOMPARE(answerer.captions, QStringList{caption});
        QCOMPARE(answerer.texts,
                 QStringList{QString::fromStdU16String(WithCode(msg::kWorkFileMissing, 2))});
    }

    // Boxes over the main window, or over no window, carry the application's title alone.
    void otherBoxesCarryTheApplicationsTitle() {
        BoxAnswerer answerer;
        QWidget main;
        main.setWindowTitle(QStringLiteral("Varnok"));
        ModalMessageBoxes().Show(&main, QStringLiteral("하나"));
        ModalMessageBoxes().Show(nullptr, QStringLiteral("둘"));
        QCOMPARE(answerer.captions, (QStringList{"Varnok", "Varnok"}));
    }

    // The two passes of a job fill the bar once: the first its first half, the second (which
    // the engine begins at 0 again) its second half.
    void bothPassesInOneRun_data() {
        QTest::addColumn<QList<int>>("engine");
        QTest::addColumn<QList<int>>("bar");
        QTest::newRow("two passes")
            << QList<int>{0, 50, 100, 0, 50, 100} << QList<int>{0, 25, 50, 50, 75, 100};
        QTest::newRow("the first pass alone") << QList<int>{0, 40, 80} << QList<int>{0, 20, 40};
        QTest::newRow("past 100") << QList<int>{100, 0, 120} << QList<int>{50, 50, 100};
    }
    void bothPassesInOneRun() {
        QFETCH(QList<int>, engine);
        QFETCH(QList<int>, bar);
        struct Recording final : ProgressSink {
            void SetPos(unsigned percent) override { positions << int(percent); }
            void ShowMessage(const std::u16string&) override {}
            QList<int> positions;
        } recording;
        TwoPassProgress progress(recording);
        for (int position : engine) progress.SetPos(unsigned(position));
        QCOMPARE(recording.positions, bar);
    }

    // The bar is spoken as 0 to 100 percent, empty before the job's first position.
    void barIsSpokenInPercent() {
        RecordingBoxes boxes;
        CMiniDlg dialog("/nonexistent", kScramble, boxes);
        QSignalSpy jobFinished(&dialog, &CMiniDlg::JobFinished);
        dialog.show();  // sets the bar up and starts the job
        auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(bar);
        QVERIFY(access && access->valueInterface());
        QCOMPARE(access->valueInterface()->minimumValue().toInt(), 0);
        QCOMPARE(access->valueInterface()->maximumValue().toInt(), 100);
        QCOMPARE(access->valueInterface()->currentValue().toInt(), 0);
        QVERIFY(jobFinished.count() == 1 || jobFinished.wait(10000));
    }

    void jobTable_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");  // empty: the job succeeds and shows nothing
        QTest::newRow("scramble") << "plain" << int{kScramble} << "";
        QTest::newRow("restore") << "scrambled" << int{kRestore} << "";
        QTest::newRow("missing file")
            << "missing" << int{kScramble}
            << QString::fromStdU16String(WithCode(msg::kWorkFileMissing, 2));
        QTest::newRow("too small")
            << "small" << int{kScramble} << QString::fromStdU16String(msg::kWorkFileTooSmall);
        QTest::newRow("scrambled with a password")
            << "password" << int{kRestore}
            << QString::fromStdU16String(WithCode(msg::kCheckFailed, 0));
        QTest::newRow("name not UTF-8")
            << "not utf-8" << int{kScramble} << QString::fromStdU16String(msg::kPathNotUnicode);
        QTest::newRow("path too long")
            << "long" << int{kScramble} << QString::fromStdU16String(msg::kPathTooLong);
    }
    void jobTable() {
        QFETCH(QString, setup);
        QFETCH(int, kind);
        QFETCH(QString, message);
        TempDir dir;
        const Bytes content = RandomBytes(kSmallest, 5);
        std::string path = dir / "a.bin";
        std::string expectedAfter = path;
        if (setup == "plain") {
            WriteFile(path, content);
            expectedAfter = path + ".vnv";
        } else if (setup == "scrambled") {
            WriteFile(path, content);
            QCOMPARE(RunJob(path, {.kind = kScramble}).result, 1);
            path += ".vnv";
            expectedAfter = dir / "a.bin";
        } else if (setup == "small") {
            WriteFile(path, RandomBytes(kSmallest - 1, 5));
        } else if (setup == "password") {
            WriteFile(path, content);
            QCOMPARE(RunJob(path, {.kind = kScramble, .password = u"secret"}).result, 1);
            path += ".vnv";
            expectedAfter = path;
        } else if (setup == "not utf-8") {
            path = dir / "a\xff.bin";
            WriteFile(path, content);
            expectedAfter = path;
        } else if (setup == "long") {
            path = dir / (std::string(300, 'x') + ".bin");
        }
        const Bytes before = setup == "missing" || setup == "long" ? Bytes{} : ReadFile(path);

        const Run run = RunWindow(path, kind);
        QVERIFY(run.closed);
        QVERIFY(run.boxesOnUiThread);
        if (message.isEmpty()) {
            QCOMPARE(run.boxes, QStringList{});
            QVERIFY(run.finishedOk);
            QVERIFY(Exists(expectedAfter));
            QVERIFY(run.positions.contains(100));
            // Both passes in one run of the bar: it never goes back.
            QVERIFY2(std::is_sorted(run.positions.begin(), run.positions.end()),
                     qPrintable(QString::number(run.positions.size())));
            if (kind == kRestore) QVERIFY(ReadFile(expectedAfter) == content);
        } else {
            QCOMPARE(run.boxes, QStringList{message});
            QVERIFY(!run.finishedOk);
            if (!before.empty()) QVERIFY(ReadFile(path) == before);  // nothing written
        }
        // The window stays one second after the job (and its box) has ended.
        QVERIFY2(run.msFromJobToClose >= 990, qPrintable(QString::number(run.msFromJobToClose)));
    }

    // While the job runs (here: three open attempts 100 ms apart on a file another Varnok
    // process holds), Escape, Enter and a close request leave the window and the job alone.
    void closingNeverCutsTheJob() {
        TempDir dir;
        const std::string path = dir / "held.bin";
        WriteFile(path, RandomBytes(kSmallest, 6));
        platform::FileHandle holder =
            platform::OpenExisting(U16(path), platform::Access::ReadWrite, platform::Sharing::None);
        QVERIFY(holder.IsOpen());

        RecordingBoxes boxes;
        CMiniDlg dialog(path, kScramble, boxes);
        QSignalSpy finished(&dialog, &QDialog::finished);
        QSignalSpy jobFinished(&dialog, &CMiniDlg::JobFinished);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.IsJobRunning());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QTest::keyClick(&dialog, Qt::Key_Return);
        QTest::keyClick(&dialog, Qt::Key_Enter);
        dialog.close();
        dialog.reject();
        QVERIFY(dialog.isVisible());
        QCOMPARE(finished.count(), 0);
        QVERIFY(dialog.IsJobRunning());

        QVERIFY(jobFinished.wait(10000));
        QVERIFY(finished.wait(5000));
        QCOMPARE(boxes.Texts(),
                 QStringList{QString::fromStdU16String(WithCode(msg::kCannotOpen, 11))});
    }
};

QTEST_MAIN(MiniDlgTest)
#include "mini_dlg_test.moc"
