// What the program's arguments start: the switch table.
#include <QtTest>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "JobRecords.h"

using varnok::ParseStartArguments;
using varnok::StartRequest;
using Mode = StartRequest::Mode;
using Args = std::vector<std::string>;

Q_DECLARE_METATYPE(Args)
Q_DECLARE_METATYPE(Mode)

class StartArgumentsTest : public QObject {
    Q_OBJECT
private slots:
    void switchTable_data() {
        QTest::addColumn<Args>("args");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<int>("kind");
        QTest::newRow("no argument") << Args{} << Mode::MainWindow << 0;
        QTest::newRow("a path alone") << Args{"/tmp/a.bin"} << Mode::MainWindow << 0;
        QTest::newRow("three arguments") << Args{"/encrypt", "/tmp/a", "x"} << Mode::MainWindow
                                         << 0;
        QTest::newRow("/encrypt") << Args{"/encrypt", "/tmp/a"} << Mode::SingleJob
                                  << int{varnok::kScramble};
        QTest::newRow("/ENCRYPT") << Args{"/ENCRYPT", "/tmp/a"} << Mode::SingleJob
                                  << int{varnok::kScramble};
        QTest::newRow("/decrypt") << Args{"/decrypt", "/tmp/a"} << Mode::SingleJob
                                  << int{varnok::kRestore};
        QTest::newRow("/Decrypt") << Args{"/Decrypt", "/tmp/a"} << Mode::SingleJob
                                  << int{varnok::kRestore};
        QTest::newRow("a dash for the slash") << Args{"-encrypt", "/tmp/a"} << Mode::Quit << 0;
        QTest::newRow("/enc") << Args{"/enc", "/tmp/a"} << Mode::Quit << 0;
        QTest::newRow("trailing colon") << Args{"/encrypt:", "/tmp/a"} << Mode::Quit << 0;
        // Only A to Z fold: a dotless capital I (U+0130) is not an i.
        QTest::newRow("non-ASCII capital") << Args{"/DECRYPT\xC4\xB0", "/tmp/a"} << Mode::Quit
                                           << 0;
        QTest::newRow("the path as switch") << Args{"/tmp/a", "/encrypt"} << Mode::Quit << 0;
        QTest::newRow("--help") << Args{"--help"} << Mode::Help << 0;
        QTest::newRow("--version") << Args{"--version"} << Mode::Version << 0;
        QTest::newRow("--help with a path") << Args{"--help", "/tmp/a"} << Mode::Quit << 0;
    }
    void switchTable() {
        QFETCH(Args, args);
        QFETCH(Mode, mode);
        QFETCH(int, kind);
        const StartRequest request = ParseStartArguments(args);
        QCOMPARE(request.mode, mode);
        if (mode == Mode::SingleJob) {
            QCOMPARE(request.kind, kind);
            QCOMPARE(request.path, args[1]);
        }
    }

    void foldingTouchesOnlyAToZ() {
        QCOMPARE(varnok::FoldSwitch("/EnCrYpT-\xC3\x89Z"), std::string("/encrypt-\xC3\x89z"));
    }
};

QTEST_GUILESS_MAIN(StartArgumentsTest)
#include "start_arguments_test.moc"
