// What the program's arguments start: the switch table, and the files a main window opened with
// arguments lists (relative paths joined to the working folder).
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "CommandLine.h"
#include "TestFiles.h"
#include "work/JobRecords.h"

using varnok::ParseStartArguments;
using varnok::StartRequest;
using varnok::test::TempDir;
using varnok::test::WorkingFolder;
using Mode = StartRequest::Mode;
using Args = std::vector<std::string>;

// Table-driven checks of the start-up argument parser, its letter folding and its path joining. A
// row's "{dir}" cells are filled in with a fresh temporary folder only when the row runs, as the
// tables are built before that folder exists. Parsing happens with that folder as the working
// folder, so joined relative paths can be compared with it. The two type registrations let
// argument lists and modes travel through Qt Test's typed columns.
Q_DECLARE_METATYPE(Args)
Q_DECLARE_METATYPE(Mode)

namespace {

// "{dir}" in a table cell stands for the test's folder, which holds the file a.bin, the folder
// sub and the dangling link dangling, and is the working folder while the case runs.
Args Expand(const Args& cells, const std::string& dir) {
    // Works on a copy of each cell and replaces only its first "{dir}", whose length is the 5;
    // with the folder /tmp/t, "{dir}/a.bin" becomes "/tmp/t/a.bin". Cells without the marker, the
    // empty one included, pass through unchanged.
    Args expanded;
    for (std::string cell : cells) {
        if (const auto at = cell.find("{dir}"); at != std::string::npos) cell.replace(at, 5, dir);
        expanded.push_back(cell);
    }
    return expanded;
}

}  // namespace

class StartArgumentsTest : public QObject {
    Q_OBJECT
private slots:
    void switchTable_data() {
        QTest::addColumn<Args>("args");
        QTest::addColumn<Mode>("mode");
        // Compared only in SingleJob rows; the 0 elsewhere is a filler. The job constants are
        // written as int{...} because a streamed value must have exactly the column's type.
        QTest::addColumn<int>("kind");
        QTest::addColumn<Args>("files");  // what the main window lists
        QTest::newRow("no argument") << Args{} << Mode::MainWindow << 0 << Args{};
        QTest::newRow("a path alone")
            << Args{"{dir}/a.bin"} << Mode::MainWindow << 0 << Args{"{dir}/a.bin"};
        // Together with "a missing path first is an unknown switch" this shows that the number of
        // arguments decides: the same missing path is a file when alone, but ends in Quit when a
        // second argument follows.
        QTest::newRow("a missing path alone is still a file, never a switch")
            << Args{"{dir}/missing"} << Mode::MainWindow << 0 << Args{"{dir}/missing"};
        // Switches count only among exactly two arguments. With three, "/encrypt" is listed as an
        // absolute path and "x" is joined to the folder.
        QTest::newRow("three arguments, a switch among them")
            << Args{"/encrypt", "{dir}/a.bin", "x"} << Mode::MainWindow << 0
            << Args{"/encrypt", "{dir}/a.bin", "{dir}/x"};
        QTest::newRow("/encrypt") << Args{"/encrypt", "/tmp/a"} << Mode::SingleJob
                                  << int{varnok::kScramble} << Args{};
        QTest::newRow("/ENCRYPT") << Args{"/ENCRYPT", "/tmp/a"} << Mode::SingleJob
                                  << int{varnok::kScramble} << Args{};
        QTest::newRow("/decrypt") << Args{"/decrypt", "/tmp/a"} << Mode::SingleJob
                                  << int{varnok::kRestore} << Args{};
        QTest::newRow("/Decrypt") << Args{"/Decrypt", "/tmp/a"} << Mode::SingleJob
                                  << int{varnok::kRestore} << Args{};
        QTest::newRow("/encrypt with a relative path, kept as given")
            << Args{"/encrypt", "a.bin"} << Mode::SingleJob << int{varnok::kScramble} << Args{};
        // A switch has to match whole; a shortened one is not accepted.
        QTest::newRow("/enc") << Args{"/enc", "/tmp/a"} << Mode::Quit << 0 << Args{};
        QTest::newRow("trailing colon") << Args{"/encrypt:", "/tmp/a"} << Mode::Quit << 0 << Args{};
        // Only A to Z fold: a dotless capital I (U+0130) is not an i.
        QTest::newRow("non-ASCII capital")
            << Args{"/DECRYPT\xC4\xB0", "/tmp/a"} << Mode::Quit << 0 << Args{};
        QTest::newRow("a missing path first is an unknown switch")
            << Args{"{dir}/missing", "/encrypt"} << Mode::Quit << 0 << Args{};
        QTest::newRow("two files") << Args{"{dir}/a.bin", "{dir}/b.bin"} << Mode::MainWindow << 0
                                   << Args{"{dir}/a.bin", "{dir}/b.bin"};
        QTest::newRow("a folder first") << Args{"{dir}/sub", "{dir}/a.bin"} << Mode::MainWindow << 0
                                        << Args{"{dir}/sub", "{dir}/a.bin"};
        QTest::newRow("the root first")
            << Args{"/", "{dir}/a.bin"} << Mode::MainWindow << 0 << Args{"/", "{dir}/a.bin"};
        // The link's target does not exist, so a check that follows links would find nothing here
        // and take the path for an unknown switch.
        QTest::newRow("a dangling link first names something")
            << Args{"{dir}/dangling", "{dir}/a.bin"} << Mode::MainWindow << 0
            << Args{"{dir}/dangling", "{dir}/a.bin"};
        QTest::newRow("a dash for the slash is a relative path")
            << Args{"-encrypt", "{dir}/a.bin"} << Mode::MainWindow << 0
            << Args{"{dir}/-encrypt", "{dir}/a.bin"};
        QTest::newRow("two relative paths") << Args{"a.bin", "b.bin"} << Mode::MainWindow << 0
                                            << Args{"{dir}/a.bin", "{dir}/b.bin"};
        // Only "." steps and doubled slashes go: "sub//./c.bin" becomes "{dir}/sub/c.bin", while
        // ".." and a trailing slash are kept.
        QTest::newRow("relative paths without their . steps")
            << Args{"./a.bin", "sub//./c.bin", "../x", "sub/"} << Mode::MainWindow << 0
            << Args{"{dir}/a.bin", "{dir}/sub/c.bin", "{dir}/../x", "{dir}/sub/"};
        QTest::newRow("--help") << Args{"--help"} << Mode::Help << 0 << Args{};
        QTest::newRow("--version") << Args{"--version"} << Mode::Version << 0 << Args{};
        QTest::newRow("--help with a path is two files")
            << Args{"--help", "{dir}/a.bin"} << Mode::MainWindow << 0
            << Args{"{dir}/--help", "{dir}/a.bin"};
        QTest::newRow("an empty argument") << Args{""} << Mode::MainWindow << 0 << Args{""};
    }
    void switchTable() {
        QFETCH(Args, args);
        QFETCH(Mode, mode);
        QFETCH(int, kind);
        QFETCH(Args, files);
        TempDir dir;
        varnok::test::WriteFile(dir / "a.bin", varnok::test::Bytes(1, 1));
        QVERIFY(mkdir((dir / "sub").c_str(), 0755) == 0);
        QVERIFY(symlink("nowhere", (dir / "dangling").c_str()) == 0);
        // Must be in place before parsing, since relative arguments are resolved against the
        // working folder. Being declared after dir, it is destroyed before it.
        WorkingFolder inside(dir.path());
        args = Expand(args, dir.path());

        const StartRequest request = ParseStartArguments(args);
        QCOMPARE(request.mode, mode);
        if (mode == Mode::SingleJob) {
            QCOMPARE(request.kind, kind);
            // args is already expanded here, so the path must come back exactly as passed,
            // relative or not. SingleJob rows need two arguments for this index.
            QCOMPARE(request.path, args[1]);
        }
        // Checked in every mode: the rows that do not open the main window expect an empty list.
        QCOMPARE(request.files, Expand(files, dir.path()));
    }

    void foldingTouchesOnlyAToZ() {
        // The bytes C3 89 are a capital E with an acute accent in UTF-8; they must stay as they
        // are while the Z after them becomes z.
        QCOMPARE(varnok::FoldSwitch("/EnCrYpT-\xC3\x89Z"), std::string("/encrypt-\xC3\x89z"));
    }

    void relativePathsJoinTheFolder_data() {
        // Byte arrays rather than QString, so that a path that is not valid UTF-8 reaches the
        // function and the comparison unaltered.
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("joined");
        auto row = [](const char* name, const char* folder, const char* path, const char* joined) {
            QTest::newRow(name) << QByteArray(folder) << QByteArray(path) << QByteArray(joined);
        };
        row("a name", "/home/u", "a", "/home/u/a");
        row("in the root", "/", "a", "/a");
        row(". steps and doubled slashes", "/home/u", "./a//./b", "/home/u/a/b");
        // Dropping ".." together with the step before it could name another place when that step
        // is a symbolic link.
        row(".. stays", "/home/u", "../a", "/home/u/../a");
        row("a trailing slash stays", "/home/u", "a/", "/home/u/a/");
        row(". alone is the folder", "/home/u", ".", "/home/u");
        row("absolute, as given", "/home/u", "/x/./y//z", "/x/./y//z");
        row("empty, as given", "/home/u", "", "");
        row("no working folder: as given", "", "a", "a");
        row("bytes that are not UTF-8", "/home/u", "\xff.bin", "/home/u/\xff.bin");
    }
    void relativePathsJoinTheFolder() {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, joined);
        QCOMPARE(
            QByteArray::fromStdString(varnok::AbsoluteTo(folder.toStdString(), path.toStdString())),
            joined);
    }
};

// No widget is created, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(StartArgumentsTest)
#include "start_arguments_test.moc"
