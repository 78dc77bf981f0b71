// The main window opened with files on the command line ("varnok FILE..."), through the very
// functions the program opens it with: the arguments read by ParseStartArguments, the window
// made and shown by OpenMainWindow. The files are listed by the rules of a drop, in their order,
// and the window is otherwise as it opens without them, except that files which are all scrambled
// files (".vnv") open it to restore them.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "CMyListCtrl.h"
#include "CVarnokDlg.h"
#include "CommandLine.h"
#include "MainWindowStart.h"
#include "TestFiles.h"
#include "WorkFileModel.h"

using namespace varnok;
using namespace varnok::test;
using Args = std::vector<std::string>;

Q_DECLARE_METATYPE(Args)

class StartWithFilesTest : public QObject {
    Q_OBJECT
private slots:
    // "{dir}" stands for the test's folder, also the working folder: files a.bin, b.bin,
    // sub/c.bin and a name that is not UTF-8, the folder sub, the dangling link dangling.
    void theArgumentsAreListedByTheDropRules_data() {
        QTest::addColumn<Args>("args");
        QTest::addColumn<QStringList>("rows");  // names in the test's folder
        QTest::newRow("no argument") << Args{} << QStringList{};
        QTest::newRow("one file") << Args{"{dir}/a.bin"} << QStringList{"a.bin"};
        QTest::newRow("two files in their order")
            << Args{"{dir}/b.bin", "{dir}/a.bin"} << QStringList{"b.bin", "a.bin"};
        QTest::newRow("relative names in the working folder")
            << Args{"b.bin", "./a.bin", "sub/c.bin"} << QStringList{"b.bin", "a.bin", "sub/c.bin"};
        QTest::newRow("a folder, a missing path and duplicates are left out")
            << Args{"{dir}/sub", "{dir}/missing", "{dir}/a.bin",
                    "a.bin",     "{dir}/b.bin",   "{dir}/a.bin"}
            << QStringList{"a.bin", "b.bin"};
        QTest::newRow("a dangling link, the root and an empty argument are left out")
            << Args{"{dir}/dangling", "/", "", "{dir}/b.bin"} << QStringList{"b.bin"};
        QTest::newRow("a name that is not UTF-8 cannot be reached and is left out")
            << Args{"{dir}/\xff.bin", "{dir}/a.bin"} << QStringList{"a.bin"};
    }
    void theArgumentsAreListedByTheDropRules() {
        QFETCH(Args, args);
        QFETCH(QStringList, rows);
        TempDir dir;
        for (const char* name : {"a.bin", "b.bin", "\xff.bin"}) WriteFile(dir / name, Bytes(1, 1));
        QVERIFY(mkdir((dir / "sub").c_str(), 0755) == 0);
        WriteFile(dir / "sub/c.bin", Bytes(1, 1));
        QVERIFY(symlink("nowhere", (dir / "dangling").c_str()) == 0);
        WorkingFolder inside(dir.path());
        for (std::string& arg : args) {
            if (const auto at = arg.find("{dir}"); at != std::string::npos) {
                arg.replace(at, 5, dir.path());
            }
        }

        const StartRequest request = ParseStartArguments(args);
        QCOMPARE(request.mode, StartRequest::Mode::MainWindow);
        RecordingBoxes boxes;
        const std::unique_ptr<CVarnokDlg> window = OpenMainWindow(boxes, request.files);
        QVERIFY(window->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        CMyListCtrl* list = window->List();
        QStringList listed;
        for (int row = 0; row < list->RowCount(); ++row) {
            listed.push_back(list->CellText(row, COL_PATH));
            QCOMPARE(list->CellText(row, COL_RESULT), QStringLiteral("0"));
            QCOMPARE(list->RowImageOf(row), int(IMG_NEW));
        }
        QStringList expected;
        for (const QString& name : rows) {
            expected.push_back(QString::fromStdString(dir.path()) + QLatin1Char('/') + name);
        }
        QCOMPARE(listed, expected);
        // The rest of the window opens as it does without files.
        QCOMPARE(
            window->findChild<QLineEdit*>(QStringLiteral("outputFolderField"))->placeholderText(),
            QStringLiteral("출력할 폴더를 드랙 & 드롭하세요"));
        QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("outputFolderField"))->text(),
                 QString());
        QVERIFY(window->findChild<QRadioButton*>(QStringLiteral("scrambleRadio"))->isChecked());
        QVERIFY(window->findChild<QRadioButton*>(QStringLiteral("overwriteRadio"))->isChecked());
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("passwordField"));
        QCOMPARE(boxes.Texts(), QStringList{});
    }

    // The job the window opens with: 복원하기 when every listed file's name ends in ".vnv" (in
    // any letter case), 변조하기 otherwise. Paths that are not listed do not count.
    void scrambledFilesOpenToRestore_data() {
        QTest::addColumn<Args>("names");  // in the test's folder
        QTest::addColumn<QString>("checked");
        QTest::newRow("no file") << Args{} << "scrambleRadio";
        QTest::newRow("one file") << Args{"a.bin"} << "scrambleRadio";
        QTest::newRow("one scrambled file") << Args{"a.bin.vnv"} << "restoreRadio";
        QTest::newRow("upper case") << Args{"B.VNV"} << "restoreRadio";
        QTest::newRow("mixed case") << Args{"c.Vnv"} << "restoreRadio";
        QTest::newRow("all scrambled") << Args{"a.bin.vnv", "B.VNV", "c.Vnv"} << "restoreRadio";
        QTest::newRow("one of them not scrambled") << Args{"a.bin.vnv", "a.bin"} << "scrambleRadio";
        QTest::newRow("not scrambled first") << Args{"a.bin", "B.VNV"} << "scrambleRadio";
        QTest::newRow(".vnv inside the name") << Args{"d.vnv.bin"} << "scrambleRadio";
        QTest::newRow("without the dot") << Args{"evnv"} << "scrambleRadio";
        QTest::newRow("a missing file is not listed")
            << Args{"missing.bin", "B.VNV"} << "restoreRadio";
        QTest::newRow("a folder is not listed") << Args{"folder.vnv", "a.bin"} << "scrambleRadio";
        QTest::newRow("only a folder") << Args{"folder.vnv"} << "scrambleRadio";
    }
    void scrambledFilesOpenToRestore() {
        QFETCH(Args, names);
        QFETCH(QString, checked);
        TempDir dir;
        for (const char* name : {"a.bin", "a.bin.vnv", "B.VNV", "c.Vnv", "d.vnv.bin", "evnv"}) {
            WriteFile(dir / name, Bytes(1, 1));
        }
        QVERIFY(mkdir((dir / "folder.vnv").c_str(), 0755) == 0);
        Args args;
        for (const std::string& name : names) args.push_back(dir / name);

        RecordingBoxes boxes;
        // The files as start-up hands them on (two arguments would be a switch and a path).
        const std::unique_ptr<CVarnokDlg> window = OpenMainWindow(boxes, args);
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        for (const char* kind : {"scrambleRadio", "restoreRadio", "checkRadio"}) {
            const auto* radio = window->findChild<QRadioButton*>(QString::fromLatin1(kind));
            QCOMPARE(radio->isChecked(), checked == QLatin1String(kind));
        }
        // Only the job differs: the output option and the focus are those of every start.
        QVERIFY(window->findChild<QRadioButton*>(QStringLiteral("overwriteRadio"))->isChecked());
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("passwordField"));
    }
};

QTEST_MAIN(StartWithFilesTest)
#include "start_with_files_test.moc"
