// The batch worker through the main window: rows of every outcome, the counter, the disabled
// controls and "중지"; Stop between files; a folder drop and a kind change during a batch; one
// batch at a time; close attempts, drops, files chosen in the file dialog and sorting during a
// batch; the earliest format's message; a window destroyed while its batch runs.
//
// Actions "during a batch" run when the progress bar first moves in a given row: the engine's
// position reaches the bar through a blocking call, so the action runs on the user-interface
// thread while the worker waits in the middle of that row's job. Between files the worker does
// not wait for the window: a test follows it from file to file by the files it opens.
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "AppTestSupport.h"
#include "Artwork.h"
#include "CMyEdit.h"
#include "CMyListCtrl.h"
#include "CVarnokDlg.h"
#include "EngineRunner.h"
#include "FileDialogAnswer.h"
#include "FrameLimiter.h"
#include "OlderLayoutWriter.h"
#include "TestFiles.h"
#include "WorkFileModel.h"
#include "work/JobRecords.h"
#include "work/Messages.h"

using namespace varnok;
using namespace varnok::test;

namespace {

constexpr uint64_t kSmallest = 20'480'000;

QString Q(const std::string& text) { return QString::fromStdString(text); }
QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

const QString kScrambled = Q(msg::kScrambleDone) + QStringLiteral("방법3)");
const QString kChecked = Q(msg::kCheckDone) + QStringLiteral("방법3)");
const QString kRestored = Q(msg::kRestoreDone);
const QString kSuccess = QStringLiteral("작업 성공. ");

// Content shared by the large files of a test: one random block, written many times.
const Bytes& LargeContent() {
    static const Bytes content = RandomBytes(kSmallest, 42);
    return content;
}

struct Row {
    QString path;
    QString status;
    QString flag;
    int image;
    bool operator==(const Row&) const = default;
};

char* toString(const Row& row) {
    return qstrdup(qPrintable(
        QStringLiteral("{%1 | %2 | %3 | %4}").arg(row.path, row.status, row.flag).arg(row.image)));
}

// The state of the controls while a batch runs.
struct Controls {
    QMap<QString, bool> enabled;
    QString closeText;
    bool paintedOnceAFrame = false;
    // What a screen reader hears for the Close button and for the counter.
    QString spokenClose;
    QString spokenCounter;
};

class BatchWindow {
public:
    BatchWindow() : dialog(std::make_unique<CVarnokDlg>(boxes)) {
        dialog->SetPasswordConfirmation(confirmation);
        dialog->show();
        bar = Find<QProgressBar>("progressBar");
        barHook = QObject::connect(bar, &QProgressBar::valueChanged, [this](int value) {
            if (value <= 0) return;
            const QString counter = Find<QLabel>("counter")->text();
            if (countersSeen.contains(counter)) return;
            countersSeen << counter;
            if (countersSeen.size() == 1) during = Snapshot();
            if (const auto action = onRow.find(counter); action != onRow.end()) action->second();
        });
    }

    // The hook goes first: the worker may still move the bar while the window waits for it.
    ~BatchWindow() {
        QObject::disconnect(barHook);
        dialog.reset();
    }

    template <typename T>
    T* Find(const char* name) const {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }
    CMyListCtrl* List() const { return dialog->List(); }

    void Add(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) QVERIFY(List()->AddFile(Q(path)));
    }
    void Choose(const char* radio) { Find<QRadioButton>(radio)->click(); }

    // Presses Start and waits for the batch to end.
    bool Run() {
        QSignalSpy finished(dialog.get(), &CVarnokDlg::BatchFinished);
        QTest::mouseClick(Find<QPushButton>("startButton"), Qt::LeftButton);
        return finished.count() == 1 || finished.wait(120000);
    }

    Row RowAt(int row) const {
        return {List()->CellText(row, COL_PATH), List()->CellText(row, COL_STATUS),
                List()->CellText(row, COL_RESULT),
                qobject_cast<WorkFileModel*>(List()->model())->Image(row)};
    }

    Controls Snapshot() const {
        Controls controls;
        for (const char* id :
             {"passwordField", "startButton", "removeSucceededButton", "removeAllButton",
              "overwriteRadio", "sameFolderRadio", "scrambleRadio", "restoreRadio", "checkRadio",
              "outputFolderField", "fileList", "helpButton", "closeButton"}) {
            controls.enabled[QString::fromLatin1(id)] = Find<QWidget>(id)->isEnabled();
        }
        controls.closeText = Find<QPushButton>("closeButton")->text();
        controls.spokenClose = SpokenName(Find<QWidget>("closeButton"));
        controls.spokenCounter = SpokenName(Find<QWidget>("counter"));
        controls.paintedOnceAFrame = dialog->findChild<FrameLimiter*>()->Running();
        return controls;
    }

    RecordingBoxes boxes;
    AnsweringConfirmation confirmation;
    std::unique_ptr<CVarnokDlg> dialog;
    QProgressBar* bar;
    QMetaObject::Connection barHook;
    QStringList countersSeen;
    Controls during;
    // Actions to run when the bar first moves while the counter shows the key.
    std::map<QString, std::function<void()>> onRow;
};

void WriteLarge(const std::string& path) { WriteFile(path, LargeContent()); }

// The files of a folder named "f000", "f001", ... as they are opened (inotify), in the order of
// their numbers: the highest number opened so far.
class OpenWatch {
public:
    explicit OpenWatch(const std::string& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        m_ok = m_fd >= 0 && inotify_add_watch(m_fd, folder.c_str(), IN_OPEN) >= 0;
    }
    ~OpenWatch() {
        if (m_fd >= 0) close(m_fd);
    }
    bool ok() const { return m_ok; }

    // Reads what has arrived, without waiting; returns the highest number opened (-1: none).
    int Highest() {
        alignas(inotify_event) char events[16384];
        ssize_t n;
        while ((n = read(m_fd, events, sizeof events)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0 && event->name[0] == 'f') {
                    m_highest = std::max(m_highest, std::atoi(event->name + 1));
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return m_highest;
    }

    // Waits until file `number` has been opened; false after a minute (a hang, not a time limit
    // of the test).
    bool WaitFor(int number) {
        for (int i = 0; i < 600 && Highest() < number; ++i) {
            pollfd fd = {m_fd, POLLIN, 0};
            poll(&fd, 1, 100);
        }
        return Highest() >= number;
    }

private:
    int m_fd;
    bool m_ok = false;
    int m_highest = -1;
};

}  // namespace

class BatchTest : public QObject {
    Q_OBJECT
private slots:
    // Rows of every outcome, one batch per job kind and output choice.
    void everyOutcome_data() {
        QTest::addColumn<QString>("batch");
        for (const char* batch :
             {"scramble in place", "restore in place", "scramble beside", "scramble into a folder",
              "check", "restore of files never scrambled"}) {
            QTest::newRow(batch) << QString::fromLatin1(batch);
        }
    }
    void everyOutcome() {
        QFETCH(QString, batch);
        TempDir dir;
        const std::string big = dir / "big.bin";
        const std::string small = dir / "small.bin";
        WriteLarge(big);
        WriteFile(small, Bytes(1000, 3));
        QDir().mkdir(Q(dir / "out"));
        BatchWindow window;
        std::vector<Row> expected;
        if (batch == "scramble in place") {
            window.Add({big, small});
            expected = {{Q(big + ".vnv"), kScrambled, "1", IMG_SCRAMBLED},
                        {Q(small), Q(msg::kWorkFileTooSmall), "-1", IMG_FAILED}};
        } else if (batch == "restore in place") {
            QCOMPARE(RunJob(big, {.kind = kScramble}).result, 1);
            window.Add({big + ".vnv"});
            window.Choose("restoreRadio");
            expected = {{Q(big), kRestored, "1", IMG_DONE}};
        } else if (batch == "scramble beside") {
            window.Add({big});
            window.Choose("sameFolderRadio");
            expected = {{Q(big), kSuccess, "1", IMG_DONE}};
        } else if (batch == "scramble into a folder") {
            window.Add({big});
            QVERIFY(DropUrls(window.Find<CMyEdit>("outputFolderField"), FileUrls({dir / "out"})));
            expected = {{Q(big), kSuccess, "1", IMG_DONE}};
        } else if (batch == "restore of files never scrambled") {
            // A failed restore is a red cross; only a check tells "not scrambled" apart.
            window.Add({big, small});
            window.Choose("restoreRadio");
            expected = {{Q(big), Q(msg::kNotScrambled), "-1", IMG_FAILED},
                        {Q(small), Q(msg::kNotScrambled), "-1", IMG_FAILED}};
        } else if (batch == "check") {
            const std::string scrambled = dir / "s.bin";
            const std::string otherPassword = dir / "p.bin";
            WriteLarge(scrambled);
            WriteLarge(otherPassword);
            QCOMPARE(RunJob(scrambled, {.kind = kScramble}).result, 1);
            QCOMPARE(RunJob(otherPassword, {.kind = kScramble, .password = u"pw"}).result, 1);
            window.Add({scrambled + ".vnv", big, otherPassword + ".vnv"});
            window.Choose("checkRadio");  // "원본 덮어쓰기" stays checked: a check writes nothing
            expected = {
                {Q(scrambled + ".vnv"), kChecked, "1", IMG_SCRAMBLED},
                {Q(big), Q(msg::kNotScrambled), "-1", IMG_UNRECOGNISED},
                {Q(otherPassword + ".vnv"), Q(WithCode(msg::kCheckFailed, 0)), "-1", IMG_FAILED}};
        }
        QVERIFY(window.Run());
        QCOMPARE(window.List()->RowCount(), int(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) QCOMPARE(window.RowAt(int(i)), expected[i]);
        const QString count = QStringLiteral("%1 / %1").arg(expected.size());
        QCOMPARE(window.Find<QLabel>("counter")->text(), count);
        QCOMPARE(window.boxes.Texts(), QStringList{});

        // What the jobs left on disk.
        if (batch == "scramble beside") {
            QVERIFY(ReadFile(big) == LargeContent());
            QVERIFY(Exists(big + ".vnv"));
        } else if (batch == "scramble into a folder") {
            QVERIFY(ReadFile(big) == LargeContent());
            QVERIFY(Exists(dir / "out/big.bin.vnv"));
        } else if (batch == "check") {
            QVERIFY(ReadFile(big) == LargeContent());
            QCOMPARE(QDir(Q(dir.path())).entryList(QDir::Files).size(), 4);
        } else if (batch == "restore in place") {
            QVERIFY(ReadFile(big) == LargeContent());
        }
    }

    // A new file is no more open than the file it was made from, whichever folder it goes to.
    void newFilesKeepTheSourcesPermissions() {
        const mode_t mask = umask(022);
        TempDir dir;
        QDir().mkdir(Q(dir / "out"));
        const std::map<std::string, mode_t> modes = {
            {"private.bin", 0600}, {"group.bin", 0640}, {"open.bin", 0644}};
        for (const auto& [name, mode] : modes) {
            WriteLarge(dir / name);
            QCOMPARE(chmod((dir / name).c_str(), mode), 0);
        }
        for (const char* output : {"beside", "into a folder"}) {
            BatchWindow window;
            for (const auto& [name, mode] : modes) window.Add({dir / name});
            const bool beside = std::string(output) == "beside";
            if (beside) {
                window.Choose("sameFolderRadio");
            } else {
                QVERIFY(
                    DropUrls(window.Find<CMyEdit>("outputFolderField"), FileUrls({dir / "out"})));
            }
            QVERIFY(window.Run());
            for (const auto& [name, mode] : modes) {
                const std::string made = (beside ? dir / name : dir / ("out/" + name)) + ".vnv";
                struct stat st;
                QCOMPARE(stat(made.c_str(), &st), 0);
                QCOMPARE(st.st_mode & 07777, mode);
                if (beside) QCOMPARE(std::remove(made.c_str()), 0);
            }
        }
        umask(mask);
    }

    // The counter names each file in turn and keeps the last; the controls that shape a batch
    // are disabled and the Close button reads "중지" while the batch runs; all comes back
    // afterwards. A screen reader hears what they show.
    void counterControlsAndStopButton() {
        TempDir dir;
        std::vector<std::string> files;
        for (const char* name : {"a", "b", "c"}) {
            files.push_back(dir / name);
            WriteLarge(files.back());
        }
        BatchWindow window;
        window.Add(files);
        QVERIFY(window.Run());
        QCOMPARE(window.countersSeen, (QStringList{"1 / 3", "2 / 3", "3 / 3"}));
        QCOMPARE(window.Find<QLabel>("counter")->text(), QStringLiteral("3 / 3"));
        const QMap<QString, bool> during = {{"passwordField", false},
                                            {"startButton", false},
                                            {"removeSucceededButton", false},
                                            {"removeAllButton", false},
                                            {"overwriteRadio", false},
                                            {"sameFolderRadio", false},
                                            {"scrambleRadio", false},
                                            {"restoreRadio", false},
                                            {"checkRadio", false},
                                            {"outputFolderField", true},
                                            {"fileList", true},
                                            {"helpButton", true},
                                            {"closeButton", true}};
        QCOMPARE(window.during.enabled, during);
        QCOMPARE(window.during.closeText, QStringLiteral("중지"));
        QCOMPARE(window.during.spokenClose, QStringLiteral("중지"));
        QCOMPARE(window.during.spokenCounter, QStringLiteral("1 / 3"));
        QVERIFY(window.during.paintedOnceAFrame);
        const Controls after = window.Snapshot();
        for (bool enabled : after.enabled) QVERIFY(enabled);
        QCOMPARE(after.closeText, QStringLiteral("닫기"));
        QCOMPARE(after.spokenClose, QStringLiteral("닫기"));
        QCOMPARE(after.spokenCounter, QStringLiteral("3 / 3"));
        QVERIFY(!after.paintedOnceAFrame);
        QVERIFY(!window.dialog->IsBatchRunning());
        QCOMPARE(window.bar->value(), 0);  // shows empty
    }

    // "중지" while row 2 of 5 runs: row 2 is finished and reported, rows 3 to 5 keep their cells.
    void stopBetweenFiles() {
        TempDir dir;
        std::vector<std::string> files;
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            files.push_back(dir / name);
            WriteLarge(files.back());
        }
        BatchWindow window;
        window.Add(files);
        window.onRow["2 / 5"] = [&] { window.Find<QPushButton>("closeButton")->click(); };
        QVERIFY(window.Run());
        QCOMPARE(window.RowAt(0), (Row{Q(files[0] + ".vnv"), kScrambled, "1", IMG_SCRAMBLED}));
        QCOMPARE(window.RowAt(1), (Row{Q(files[1] + ".vnv"), kScrambled, "1", IMG_SCRAMBLED}));
        for (int i = 2; i < 5; ++i) {
            QCOMPARE(window.RowAt(i), (Row{Q(files[i]), "", "0", IMG_NEW}));
            QVERIFY(ReadFile(files[i]) == LargeContent());
        }
        QCOMPARE(window.Find<QLabel>("counter")->text(), QStringLiteral("2 / 5"));
        QCOMPARE(window.Find<QPushButton>("closeButton")->text(), QStringLiteral("닫기"));
        QVERIFY(window.Find<QPushButton>("startButton")->isEnabled());
        QVERIFY(window.dialog->isVisible());
    }

    // Enter on a focused "중지" stops the batch and takes the focus off the button to the list,
    // so the button reading "닫기" again never gets a second Enter that would close the window
    // and lose the list.
    void stopByEnterLeavesTheButton() {
        TempDir dir;
        std::vector<std::string> files;
        for (const char* name : {"a", "b", "c"}) {
            files.push_back(dir / name);
            WriteLarge(files.back());
        }
        BatchWindow window;
        window.Add(files);
        auto* stop = window.Find<QPushButton>("closeButton");
        QSignalSpy closed(window.dialog.get(), &QDialog::finished);
        window.onRow["1 / 3"] = [&] {
            stop->setFocus(Qt::TabFocusReason);
            QTest::keyClick(stop, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), window.List());
            // A second Enter at once reaches the disabled Start: nothing happens.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        QVERIFY(window.Run());
        QCOMPARE(window.countersSeen, QStringList{"1 / 3"});
        QCOMPARE(stop->text(), QStringLiteral("닫기"));
        QCOMPARE(QApplication::focusWidget(), window.List());
        QCOMPARE(closed.count(), 0);
        QVERIFY(window.dialog->isVisible());
        QCOMPARE(window.RowAt(1), (Row{Q(files[1]), "", "0", IMG_NEW}));
    }

    // Small files go by without the worker waiting for the window: while the user-interface
    // thread serves nothing, the worker goes from file to file and their rows wait to be shown.
    // "중지" then still ends the batch before the next file; every file worked on gets its
    // outcome, in order, and the counter names the last.
    void stopWhileRowsWaitToBeShown() {
        constexpr int kFiles = 200;
        TempDir dir;
        std::vector<std::string> files;
        for (int i = 0; i < kFiles; ++i) {
            files.push_back(dir /
                            QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0')).toStdString());
            WriteFile(files.back(), Bytes(1000, 7));
        }
        BatchWindow window;
        window.Add(files);
        window.Choose("checkRadio");
        OpenWatch watch(dir.path());
        QVERIFY(watch.ok());
        QSignalSpy finished(window.dialog.get(), &CVarnokDlg::BatchFinished);
        window.Find<QPushButton>("startButton")->click();  // runs no event loop
        // Only the worker's calls are served here (posted events; no timer runs, so nothing the
        // window shows once a frame): its first call sets the batch up.
        auto* counter = window.Find<QLabel>("counter");
        const auto hang = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (counter->text() != QStringLiteral("1 / 200")) {
            QVERIFY(std::chrono::steady_clock::now() < hang);
            QCoreApplication::sendPostedEvents();
            std::this_thread::yield();
        }
        // The worker begins the fifth file with this thread serving nothing...
        QVERIFY(watch.WaitFor(4));
        // ...while the four rows it finished wait to be shown.
        for (int i = 0; i < 4; ++i) QCOMPARE(window.RowAt(i).flag, QStringLiteral("0"));
        window.Find<QPushButton>("closeButton")->click();  // "중지"
        const int openedAtStop = watch.Highest();
        QVERIFY(finished.count() == 1 || finished.wait(60000));
        // The last file worked on is the one in progress when "중지" was pressed, or the one
        // the worker was about to open: never a later one.
        const int worked = watch.Highest() + 1;
        QVERIFY2(worked <= openedAtStop + 2,
                 qPrintable(QStringLiteral("%1 files at the stop, %2 worked on")
                                .arg(openedAtStop + 1)
                                .arg(worked)));
        for (int i = 0; i < kFiles; ++i) {
            const Row expected =
                i < worked ? Row{Q(files[i]), Q(msg::kNotScrambled), "-1", IMG_UNRECOGNISED}
                           : Row{Q(files[i]), "", "0", IMG_NEW};
            QCOMPARE(window.RowAt(i), expected);
        }
        QCOMPARE(counter->text(), QStringLiteral("%1 / 200").arg(worked));
    }

    // Stop pressed before the worker reaches the first row: nothing is processed.
    void stopBeforeTheFirstRow() {
        TempDir dir;
        WriteLarge(dir / "a");
        BatchWindow window;
        window.Add({dir / "a"});
        QSignalSpy finished(window.dialog.get(), &CVarnokDlg::BatchFinished);
        QTest::mouseClick(window.Find<QPushButton>("startButton"), Qt::LeftButton);
        QTest::mouseClick(window.Find<QPushButton>("closeButton"), Qt::LeftButton);
        QVERIFY(finished.wait(60000));
        QCOMPARE(window.RowAt(0), (Row{Q(dir / "a"), "", "0", IMG_NEW}));
        QCOMPARE(window.Find<QLabel>("counter")->text(), QString());
        QVERIFY(window.dialog->isVisible());
    }

    // During a batch the job-kind radios are disabled, and a folder dropped meanwhile reads the
    // controls back without changing the running batch: it keeps the kind and the output
    // choices it started with. The row in progress is reported by the kind it ran with.
    void kindAndFolderDuringABatch_data() {
        QTest::addColumn<bool>("clickCheck");
        QTest::addColumn<bool>("dropFolder");
        QTest::newRow("kind radio alone") << true << false;
        QTest::newRow("folder drop alone") << false << true;
        QTest::newRow("kind radio, then a folder drop") << true << true;
    }
    void kindAndFolderDuringABatch() {
        QFETCH(bool, clickCheck);
        QFETCH(bool, dropFolder);
        TempDir dir;
        const std::string a = dir / "a", b = dir / "b", out = dir / "out";
        WriteLarge(a);
        WriteLarge(b);
        QDir().mkdir(Q(out));
        BatchWindow window;
        window.Add({a, b});
        window.onRow["1 / 2"] = [&] {
            if (clickCheck) window.Choose("checkRadio");
            if (dropFolder) DropUrls(window.Find<CMyEdit>("outputFolderField"), FileUrls({out}));
        };
        QVERIFY(window.Run());
        // The batch keeps the kind it was started with: the kind radios are disabled while it
        // runs, and a folder dropped meanwhile changes no output choice of the running batch.
        QCOMPARE(window.RowAt(0), (Row{Q(a + ".vnv"), kScrambled, "1", IMG_SCRAMBLED}));
        QCOMPARE(window.RowAt(1), (Row{Q(b + ".vnv"), kScrambled, "1", IMG_SCRAMBLED}));
        QVERIFY(window.Find<QRadioButton>("scrambleRadio")->isChecked());
        QCOMPARE(QDir(Q(out)).entryList(QDir::Files), QStringList{});
        if (dropFolder) {
            QCOMPARE(window.Find<QLineEdit>("outputFolderField")->text(), Q(out));
            QVERIFY(!window.Find<QRadioButton>("overwriteRadio")->isChecked());
            QVERIFY(!window.Find<QRadioButton>("sameFolderRadio")->isChecked());
        }
    }

    // A file scrambled with a password of 40 characters, as varnok-cli takes it, is restored in
    // the window with that password typed.
    void aLongPasswordFromTheCommandLine() {
        TempDir dir;
        WriteLarge(dir / "a");
        const std::u16string password(40, u'p');
        QCOMPARE(RunJob(dir / "a", {.kind = kScramble, .password = password}).result, 1);
        BatchWindow window;
        window.Add({dir / "a.vnv"});
        window.Choose("restoreRadio");
        QTest::keyClicks(window.Find<QWidget>("passwordField"), Q(password));
        QVERIFY(window.Run());
        QCOMPARE(window.RowAt(0).flag, QStringLiteral("1"));
        QVERIFY(ReadFile(dir / "a") == LargeContent());
    }

    // Enter in the password field starts the batch, as a click on the default button does.
    void enterInThePasswordFieldStarts() {
        TempDir dir;
        WriteLarge(dir / "a");
        BatchWindow window;
        window.Add({dir / "a"});
        window.Choose("checkRadio");
        QSignalSpy finished(window.dialog.get(), &CVarnokDlg::BatchFinished);
        QTest::keyClick(window.Find<QWidget>("passwordField"), Qt::Key_Return);
        QVERIFY(finished.count() == 1 || finished.wait(60000));
        QCOMPARE(window.RowAt(0),
                 (Row{Q(dir / "a"), Q(msg::kNotScrambled), "-1", IMG_UNRECOGNISED}));
    }

    // Start, Enter and a direct second Start during a batch start nothing: one batch only.
    void oneBatchOnly() {
        TempDir dir;
        WriteLarge(dir / "a");
        WriteLarge(dir / "b");
        BatchWindow window;
        window.Add({dir / "a", dir / "b"});
        window.Choose(
            "sameFolderRadio");  // new files beside: a second batch would change every row
        QSignalSpy finished(window.dialog.get(), &CVarnokDlg::BatchFinished);
        window.onRow["1 / 2"] = [&] {
            QTest::mouseClick(window.Find<QPushButton>("startButton"), Qt::LeftButton);
            // Enter wherever the focus went when Start was disabled (the list).
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClick(window.dialog.get(), Qt::Key_Return);
            window.dialog->OnStart();
        };
        QTest::mouseClick(window.Find<QPushButton>("startButton"), Qt::LeftButton);
        window.dialog->OnStart();  // before the worker's first step
        QVERIFY(finished.wait(120000));
        QVERIFY(!window.dialog->IsBatchRunning());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(window.countersSeen, (QStringList{"1 / 2", "2 / 2"}));
        QCOMPARE(window.RowAt(0).status, kSuccess);
        QCOMPARE(window.RowAt(1).status, kSuccess);
        QCOMPARE(window.boxes.Texts(), QStringList{});
    }

    // The close box, Alt+F4 (a close request), Escape and the dialog's own ending do nothing
    // while a batch runs; afterwards "닫기" closes the window.
    void closeAttemptsDuringABatch() {
        TempDir dir;
        WriteLarge(dir / "a");
        WriteLarge(dir / "b");
        BatchWindow window;
        window.Add({dir / "a", dir / "b"});
        QSignalSpy closed(window.dialog.get(), &QDialog::finished);
        bool closeRefused = false;
        window.onRow["1 / 2"] = [&] {
            closeRefused = !window.dialog->close();
            QTest::keyClick(window.dialog.get(), Qt::Key_Escape);
            window.dialog->reject();
            window.dialog->accept();
        };
        QVERIFY(window.Run());
        QVERIFY(closeRefused);
        QCOMPARE(closed.count(), 0);
        QVERIFY(window.dialog->isVisible());
        QCOMPARE(window.RowAt(1).flag, QStringLiteral("1"));
        QTest::mouseClick(window.Find<QPushButton>("closeButton"), Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
    }

    // Drops still append during a batch (not processed until the next); sorting and the
    // removals are ignored, so no outcome lands in another file's row.
    void listDuringABatch() {
        TempDir dir;
        for (const char* name : {"b", "a", "c"}) WriteLarge(dir / name);
        BatchWindow window;
        window.Add({dir / "b", dir / "a"});
        window.onRow["1 / 2"] = [&] {
            QVERIFY(DropUrls(window.List()->viewport(), FileUrls({dir / "c"})));
            window.List()->horizontalHeader()->sectionClicked(COL_PATH);
            window.List()->selectAll();
            window.List()->RemoveSelected();
            window.List()->RemoveAll();
        };
        QVERIFY(window.Run());
        QCOMPARE(window.List()->RowCount(), 3);
        QCOMPARE(window.RowAt(0), (Row{Q(dir / "b.vnv"), kScrambled, "1", IMG_SCRAMBLED}));
        QCOMPARE(window.RowAt(1), (Row{Q(dir / "a.vnv"), kScrambled, "1", IMG_SCRAMBLED}));
        QCOMPARE(window.RowAt(2), (Row{Q(dir / "c"), "", "0", IMG_NEW}));
        QCOMPARE(window.Find<QLabel>("counter")->text(), QStringLiteral("2 / 2"));
    }

    // Files chosen with Ctrl+O during a batch are appended as dropped ones are, and wait for
    // the next batch.
    void filesChosenDuringABatch() {
        TempDir dir;
        for (const char* name : {"a", "b", "c"}) WriteLarge(dir / name);
        BatchWindow window;
        window.Add({dir / "a", dir / "b"});
        bool dialogSeen = false;
        window.onRow["1 / 2"] = [&] {
            uitest::FileDialogAnswer dialog(uitest::ChooseFiles(Q(dir.path()), {"c", "a"}));
            QTest::keyClick(window.dialog.get(), Qt::Key_O, Qt::ControlModifier);
            dialogSeen = dialog.Seen().seen;
            QVERIFY(window.dialog->IsBatchRunning());
        };
        QVERIFY(window.Run());
        QVERIFY(dialogSeen);
        QCOMPARE(window.List()->RowCount(), 3);
        QCOMPARE(window.RowAt(0), (Row{Q(dir / "a.vnv"), kScrambled, "1", IMG_SCRAMBLED}));
        QCOMPARE(window.RowAt(1), (Row{Q(dir / "b.vnv"), kScrambled, "1", IMG_SCRAMBLED}));
        QCOMPARE(window.RowAt(2), (Row{Q(dir / "c"), "", "0", IMG_NEW}));
        QCOMPARE(window.Find<QLabel>("counter")->text(), QStringLiteral("2 / 2"));
    }

    // Help opens during a batch, and the batch goes on to its end while the help is shown.
    void helpDuringABatch() {
        TempDir dir;
        WriteLarge(dir / "a");
        WriteLarge(dir / "b");
        BatchWindow window;
        window.Add({dir / "a", dir / "b"});
        bool endedWhileHelpShown = false;
        window.onRow["1 / 2"] = [&] {
            QTimer::singleShot(0, [&] {
                QObject::connect(window.dialog.get(), &CVarnokDlg::BatchFinished, [&] {
                    auto* help = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                    endedWhileHelpShown = help != nullptr && help != window.dialog.get();
                    if (help) help->accept();
                });
                window.Find<QPushButton>("helpButton")->click();
            });
        };
        QVERIFY(window.Run());
        QTRY_VERIFY(endedWhileHelpShown);
        QCOMPARE(window.RowAt(1).flag, QStringLiteral("1"));
    }

    // The earliest format's short read reaches the user as a box while the job waits; the row
    // then fails with the check's message.
    void earliestFormatMessage() {
        TempDir dir;
        const std::string old = dir / "old.dat";
        // Two strides: the bar moves before the second stride's block is read.
        WriteFile(old,
                  ScrambleOlder(Method::Earliest, RandomBytes(kOlderStride + 1024 + 999, 9), u""));
        BatchWindow window;
        window.Add({old});
        window.Choose("checkRadio");
        // The file shrinks under the running job.
        window.onRow["1 / 1"] = [&] { QCOMPARE(truncate(old.c_str(), 100), 0); };
        QVERIFY(window.Run());
        QCOMPARE(window.boxes.Texts(), QStringList{Q(msg::kEarliestReadFailed)});
        QCOMPARE(window.RowAt(0),
                 (Row{Q(old), Q(WithCode(msg::kCheckFailed, 0)), "-1", IMG_FAILED}));
    }

    // The window is destroyed while its batch runs (the application quits): the file in
    // progress is finished, the rest is left alone, and nothing is used after it went.
    void windowDestroyedDuringABatch() {
        TempDir dir;
        WriteLarge(dir / "a");
        WriteLarge(dir / "b");
        auto window = std::make_unique<BatchWindow>();
        window->Add({dir / "a", dir / "b"});
        bool destroyed = false;
        window->onRow["1 / 2"] = [&] {
            QTimer::singleShot(0, [&] {
                window.reset();
                destroyed = true;
            });
        };
        QTest::mouseClick(window->Find<QPushButton>("startButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(destroyed, 120000);
        QVERIFY(Exists(dir / "a.vnv"));
        QVERIFY(ReadFile(dir / "b") == LargeContent());
    }
};

QTEST_MAIN(BatchTest)
#include "batch_test.moc"
