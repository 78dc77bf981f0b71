// The real program started as a process: the switches that end it at once, --help and
// --version, files that open the main window rather than a job, and what it does without a
// display (the text mode of /encrypt and /decrypt, the main window's refusal).
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

#include "EngineRunner.h"
#include "TestFiles.h"
#include "work/JobRecords.h"
#include "work/Messages.h"

using namespace varnok;
using namespace varnok::test;

namespace {

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs varnok with `args`; `display` "" removes every display variable, "offscreen" asks Qt
// for its offscreen platform, anything else is put in DISPLAY as it is.
Result RunVarnok(const QStringList& args, const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (display == QStringLiteral("offscreen")) {
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), display);
    } else if (display.isEmpty()) {
        env.remove(QStringLiteral("DISPLAY"));
    } else {
        env.insert(QStringLiteral("DISPLAY"), display);
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VARNOK_BINARY), args);
    Result result;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace

class ProgramTest : public QObject {
    Q_OBJECT
private slots:
    // An unknown switch ends the program at once: nothing shown, nothing touched, code 0 (no
    // display is asked for, so this holds on a desktop too). A switch is the first of two
    // arguments that starts with '/' and names nothing on this system.
    void unknownSwitchEndsAtOnce_data() {
        QTest::addColumn<QString>("flag");
        QTest::newRow("short") << "/enc";
        QTest::newRow("colon") << "/encrypt:";
        QTest::newRow("a path to nothing") << "/nonexistent-varnok-test/a.bin";
    }
    void unknownSwitchEndsAtOnce() {
        QFETCH(QString, flag);
        TempDir dir;
        const Bytes content = RandomBytes(20'480'000, 1);
        WriteFile(dir / "a.bin", content);
        const Result result = RunVarnok({flag, QString::fromStdString(dir / "a.bin")}, ":0");
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, QString());
        QCOMPARE(result.err, QString());
        QVERIFY(ReadFile(dir / "a.bin") == content);
    }

    // Arguments that are no switch are files for the main window, whatever their number: the
    // program asks for a display (and, without one, refuses with status 1) and touches nothing.
    void filesOpenTheMainWindow_data() {
        QTest::addColumn<QStringList>("args");  // "{a}" and "{b}" are files of the test
        QTest::newRow("one file") << QStringList{"{a}"};
        QTest::newRow("two files, the first starting with /") << QStringList{"{a}", "{b}"};
        QTest::newRow("a folder first") << QStringList{"{dir}", "{a}"};
        QTest::newRow("a dash for the slash") << QStringList{"-encrypt", "{a}"};
        QTest::newRow("--help with a file") << QStringList{"--help", "{a}"};
        QTest::newRow("a switch among three") << QStringList{"/encrypt", "{a}", "{b}"};
    }
    void filesOpenTheMainWindow() {
        QFETCH(QStringList, args);
        TempDir dir;
        const Bytes content = RandomBytes(20'480'000, 3);
        WriteFile(dir / "a.bin", content);
        WriteFile(dir / "b.bin", content);
        for (QString& arg : args) {
            arg.replace(QStringLiteral("{a}"), QString::fromStdString(dir / "a.bin"));
            arg.replace(QStringLiteral("{b}"), QString::fromStdString(dir / "b.bin"));
            arg.replace(QStringLiteral("{dir}"), QString::fromStdString(dir.path()));
        }
        const Result result = RunVarnok(args, "");
        QCOMPARE(result.exitCode, 1);
        QVERIFY(result.err.contains(QStringLiteral("the main window needs a display")));
        QCOMPARE(result.out, QString());
        QVERIFY(ReadFile(dir / "a.bin") == content);
        QVERIFY(ReadFile(dir / "b.bin") == content);
        QVERIFY(!Exists(dir / "a.bin.vnv"));
    }

    void helpAndVersion() {
        const Result help = RunVarnok({"--help"}, "");
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains(QStringLiteral("varnok /encrypt FILE")));
        QVERIFY(help.out.contains(QStringLiteral("varnok FILE...")));
        QVERIFY(help.out.contains(QStringLiteral("varnok-cli")));
        const Result version = RunVarnok({"--version"}, "");
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QStringLiteral("varnok " VARNOK_VERSION "\n"));
    }

    // Without a display (none set, or one that does not answer) the two-argument mode runs the
    // same job with its failure on standard error, and still exits with 0.
    void textModeWithoutADisplay_data() {
        QTest::addColumn<QString>("display");
        QTest::newRow("no display set") << "";
        QTest::newRow("display that does not answer") << ":4917";
        QTest::newRow("a platform that shows no window") << "offscreen";
    }
    void textModeWithoutADisplay() {
        QFETCH(QString, display);
        TempDir dir;
        const Bytes content = RandomBytes(20'480'000, 2);
        const std::string file = dir / "a.bin";
        WriteFile(file, content);

        Result result = RunVarnok({"/ENCRYPT", QString::fromStdString(file)}, display);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err, QString());  // no terminal: no bar, and the job succeeded
        QVERIFY(!Exists(file));
        QVERIFY(Exists(file + ".vnv"));

        result = RunVarnok({"/decrypt", QString::fromStdString(file + ".vnv")}, display);
        QCOMPARE(result.exitCode, 0);
        QVERIFY(ReadFile(file) == content);

        result = RunVarnok({"/decrypt", QString::fromStdString(dir / "missing.vnv")}, display);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err,
                 QStringLiteral("varnok: ") + Q(WithCode(msg::kWorkFileMissing, 2)) + "\n");

        WriteFile(dir / "small.bin", Bytes(100, 1));
        result = RunVarnok({"/encrypt", QString::fromStdString(dir / "small.bin")}, display);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err, QStringLiteral("varnok: ") + Q(msg::kWorkFileTooSmall) + "\n");
    }

    void mainWindowNeedsADisplay() {
        for (const QStringList& args : {QStringList{}, QStringList{"/tmp/a.bin"}}) {
            const Result result = RunVarnok(args, "");
            QCOMPARE(result.exitCode, 1);
            QVERIFY(result.err.contains(QStringLiteral("needs a display")));
            QCOMPARE(result.out, QString());
        }
        {
            const Result result = RunVarnok({}, "offscreen");
            QCOMPARE(result.exitCode, 1);
            QVERIFY(result.err.contains(QStringLiteral("needs a display")));
            QCOMPARE(result.out, QString());
        }
    }
};

QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
