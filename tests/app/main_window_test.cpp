// The main window without a batch: its controls and their places, its initial state, Start's
// checks, drops onto the list and the folder field, the file and folder dialogs from anywhere in
// the window (Ctrl+O, Ctrl+Shift+O), the context menus from the keyboard, help, Escape and
// closing.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "AppTestSupport.h"
#include "CHelpDlg.h"
#include "CMyEdit.h"
#include "CMyListCtrl.h"
#include "CVarnokDlg.h"
#include "DialogUnits.h"
#include "FileDialogAnswer.h"
#include "TestFiles.h"
#include "WorkFileModel.h"
#include "platform/SecretMemory.h"

using namespace varnok;
using namespace varnok::test;
using uitest::FileDialogAnswer;

namespace {

const QString kCue = QStringLiteral("출력할 폴더를 드랙 & 드롭하세요");
const QString kNoFiles = QStringLiteral("작업파일을 드랙 & 드롭으로 리스트에 추가해 주세요.");
const QString kNoOutput = QStringLiteral("출력 경로를 설정하거나 출력옵션을 선택해주세요.");

struct Window : ShownMainWindow {
    // A static text or frame, found by what it shows.
    QWidget* Static(const QString& text) const {
        for (QWidget* w : dialog->findChildren<QWidget*>()) {
            if (auto* label = qobject_cast<QLabel*>(w); label && label->text() == text) return w;
            if (auto* box = qobject_cast<QGroupBox*>(w); box && box->title() == text) return w;
        }
        return nullptr;
    }
    void UncheckOutputOptions() const {
        auto* overwrite = Find<QRadioButton>("overwriteRadio");
        overwrite->group()->setExclusive(false);
        overwrite->setChecked(false);
        Find<QRadioButton>("sameFolderRadio")->setChecked(false);
        overwrite->group()->setExclusive(true);
    }
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void layoutFromDialogUnits_data() {
        QTest::addColumn<QString>("id");   // object name, or the text of a static
        QTest::addColumn<QRect>("units");  // x, y, width, height in dialog units
        QTest::newRow("scrambleRadio") << "scrambleRadio" << QRect(138, 18, 48, 10);
        QTest::newRow("restoreRadio") << "restoreRadio" << QRect(192, 18, 48, 10);
        QTest::newRow("checkRadio") << "checkRadio" << QRect(246, 18, 48, 10);
        QTest::newRow("overwriteRadio") << "overwriteRadio" << QRect(276, 246, 90, 10);
        QTest::newRow("sameFolderRadio") << "sameFolderRadio" << QRect(276, 258, 90, 10);
        QTest::newRow("passwordField") << "passwordField" << QRect(6, 16, 122, 14);
        QTest::newRow("outputFolderField") << "outputFolderField" << QRect(48, 252, 216, 14);
        QTest::newRow("startButton") << "startButton" << QRect(299, 14, 50, 16);
        QTest::newRow("closeButton") << "closeButton" << QRect(160, 294, 50, 16);
        QTest::newRow("비밀번호") << "비밀번호" << QRect(6, 6, 33, 8);
        QTest::newRow("작업 파일") << "작업 파일(추가는 드랙&&드롭)" << QRect(6, 42, 102, 8);
        QTest::newRow("출력 경로") << "출력 경로" << QRect(6, 252, 35, 8);
        // Narrowed to end before 시작 instead of running behind it.
        QTest::newRow("작업종류") << "작업종류" << QRect(132, 6, 164, 30);
        QTest::newRow("progressBar") << "progressBar" << QRect(42, 276, 324, 6);
        QTest::newRow("helpButton") << "helpButton" << QRect(279, 298, 34, 11);
        QTest::newRow("fileList") << "fileList" << QRect(6, 54, 360, 186);
        QTest::newRow("removeAllButton") << "removeAllButton" << QRect(324, 42, 34, 11);
        QTest::newRow("removeSucceededButton") << "removeSucceededButton" << QRect(270, 42, 46, 11);
        QTest::newRow("목록 삭제") << "목록 삭제" << QRect(228, 42, 36, 8);
        QTest::newRow("counter") << "counter" << QRect(6, 276, 34, 8);
    }
    void layoutFromDialogUnits() {
        QFETCH(QString, id);
        QFETCH(QRect, units);
        Window window;
        const DialogUnits du(DialogFont(kMainDialogPointSize));
        QCOMPARE(window.dialog->size(), du.ToPixels(QSize(370, 313)));
        QWidget* control = window.dialog->findChild<QWidget*>(id);
        if (!control) control = window.Static(id);
        QVERIFY(control);
        // Its place in the window (radio buttons lie in their group).
        const QRect place(control->mapTo(window.dialog.get(), QPoint(0, 0)), control->size());
        QCOMPARE(place, du.ToPixels(units));
        // Every control is spoken by a name (the counter by its text, empty until a batch).
        if (id != QLatin1String("counter")) QVERIFY(!SpokenName(control).isEmpty());
    }

    void initialState() {
        Window window;
        CVarnokDlg& dialog = *window.dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Varnok"));
        QVERIFY(!dialog.windowIcon().isNull());
        QCOMPARE(dialog.windowType(), Qt::Window);  // a main window, not a dialog
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window.Find<QRadioButton>("scrambleRadio")->isChecked());
        QVERIFY(!window.Find<QRadioButton>("restoreRadio")->isChecked());
        QVERIFY(!window.Find<QRadioButton>("checkRadio")->isChecked());
        QVERIFY(window.Find<QRadioButton>("overwriteRadio")->isChecked());
        QVERIFY(!window.Find<QRadioButton>("sameFolderRadio")->isChecked());
        // The hint is the field's placeholder: the field itself is empty.
        QCOMPARE(window.Find<QLineEdit>("outputFolderField")->text(), QString());
        QCOMPARE(window.Find<QLineEdit>("outputFolderField")->placeholderText(), kCue);
        QVERIFY(window.Find<QLineEdit>("outputFolderField")->isReadOnly());
        QCOMPARE(window.Find<QLabel>("counter")->text(), QString());
        QCOMPARE(window.Find<QPushButton>("closeButton")->text(), QStringLiteral("닫기"));
        QVERIFY(window.Find<QPushButton>("startButton")->isDefault());
        QCOMPARE(window.Find<QProgressBar>("progressBar")->minimum(), 0);
        QCOMPARE(window.Find<QProgressBar>("progressBar")->maximum(), 100);
        QCOMPARE(window.Static(QStringLiteral("작업 파일(추가는 드랙&&드롭)"))->property("text"),
                 QVariant(QStringLiteral("작업 파일(추가는 드랙&&드롭)")));
        QCOMPARE(dialog.List()->RowCount(), 0);
        QCOMPARE(QApplication::focusWidget(), window.Find<QWidget>("passwordField"));
    }

    // 63 characters at most, as the option record and varnok-cli take, masked as typed.
    void passwordField_data() {
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("kept");
        QTest::newRow("32") << 32 << 32;
        QTest::newRow("33") << 33 << 33;
        QTest::newRow("40") << 40 << 40;
        QTest::newRow("63") << 63 << 63;
        QTest::newRow("64") << 64 << 63;
    }
    void passwordField() {
        QFETCH(int, typed);
        QFETCH(int, kept);
        Window window;
        auto* password = window.Find<QLineEdit>("passwordField");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QTest::keyClicks(password, QString(typed, QLatin1Char('k')));
        QCOMPARE(password->text(), QString(kept, QLatin1Char('k')));
    }

    // While the window holds a password the process writes no core dump and other processes
    // cannot read its memory; closing the window gives the setting back.
    void notDumpableWhileOpen() {
        QVERIFY(platform::IsDumpable());
        {
            Window window;
            QVERIFY(!platform::IsDumpable());
        }
        QVERIFY(platform::IsDumpable());
    }

    // The template's tab order; each radio group is one stop, at its checked button.
    void tabOrder() {
        Window window;
        QStringList order;
        for (int i = 0; i < 11; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, (QStringList{"passwordField", "scrambleRadio", "outputFolderField",
                                     "overwriteRadio", "startButton", "closeButton", "helpButton",
                                     "fileList", "removeAllButton", "removeSucceededButton",
                                     "passwordField"}));
    }

    // The arrow keys walk a radio group and choose as they go; Tab then leaves the group from
    // the chosen button and comes back to it.
    void radiosByKeyboard() {
        Window window;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("scrambleRadio"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QVERIFY(window.Find<QRadioButton>("checkRadio")->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("outputFolderField"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("checkRadio"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("overwriteRadio"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(window.Find<QRadioButton>("sameFolderRadio")->isChecked());
        QVERIFY(!window.Find<QRadioButton>("overwriteRadio")->isChecked());
    }

    // Tab and Shift+Tab enter a radio group at its checked button, whichever it is and from
    // either side, so Enter there runs the job that is shown as chosen; from the checked button
    // they leave the group.
    void radioGroupsAreEnteredAtTheCheckedButton_data() {
        QTest::addColumn<QString>("kind");    // the checked job-kind radio
        QTest::addColumn<QString>("output");  // the checked output radio
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("backwards");  // Shift+Tab
        QTest::addColumn<QString>("lands");
        // clang-format off
        QTest::newRow("into 작업종류, 변조하기") << "scrambleRadio" << "overwriteRadio" << "passwordField" << false << "scrambleRadio";
        QTest::newRow("into 작업종류, 복원하기") << "restoreRadio" << "overwriteRadio" << "passwordField" << false << "restoreRadio";
        QTest::newRow("into 작업종류, 검사하기") << "checkRadio" << "overwriteRadio" << "passwordField" << false << "checkRadio";
        QTest::newRow("back into 작업종류, 변조하기") << "scrambleRadio" << "overwriteRadio" << "outputFolderField" << true << "scrambleRadio";
        QTest::newRow("back into 작업종류, 복원하기") << "restoreRadio" << "overwriteRadio" << "outputFolderField" << true << "restoreRadio";
        QTest::newRow("back into 작업종류, 검사하기") << "checkRadio" << "overwriteRadio" << "outputFolderField" << true << "checkRadio";
        QTest::newRow("out of 작업종류, 변조하기") << "scrambleRadio" << "overwriteRadio" << "scrambleRadio" << false << "outputFolderField";
        QTest::newRow("out of 작업종류, 복원하기") << "restoreRadio" << "overwriteRadio" << "restoreRadio" << false << "outputFolderField";
        QTest::newRow("back out of 작업종류, 복원하기") << "restoreRadio" << "overwriteRadio" << "restoreRadio" << true << "passwordField";
        QTest::newRow("back out of 작업종류, 검사하기") << "checkRadio" << "overwriteRadio" << "checkRadio" << true << "passwordField";
        QTest::newRow("into the output, 덮어쓰기") << "scrambleRadio" << "overwriteRadio" << "outputFolderField" << false << "overwriteRadio";
        QTest::newRow("into the output, 같은 폴더") << "scrambleRadio" << "sameFolderRadio" << "outputFolderField" << false << "sameFolderRadio";
        QTest::newRow("back into the output, 덮어쓰기") << "scrambleRadio" << "overwriteRadio" << "startButton" << true << "overwriteRadio";
        QTest::newRow("back into the output, 같은 폴더") << "scrambleRadio" << "sameFolderRadio" << "startButton" << true << "sameFolderRadio";
        QTest::newRow("out of the output, 덮어쓰기") << "scrambleRadio" << "overwriteRadio" << "overwriteRadio" << false << "startButton";
        QTest::newRow("back out of the output, 같은 폴더") << "scrambleRadio" << "sameFolderRadio" << "sameFolderRadio" << true << "outputFolderField";
        // clang-format on
    }
    void radioGroupsAreEnteredAtTheCheckedButton() {
        QFETCH(QString, kind);
        QFETCH(QString, output);
        QFETCH(QString, from);
        QFETCH(bool, backwards);
        QFETCH(QString, lands);
        Window window;
        window.dialog->findChild<QRadioButton*>(kind)->setChecked(true);
        window.dialog->findChild<QRadioButton*>(output)->setChecked(true);
        QWidget* start = window.dialog->findChild<QWidget*>(from);
        start->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), start);
        QTest::keyClick(start, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), lands);
        // The choices are as they were.
        QVERIFY(window.dialog->findChild<QRadioButton*>(kind)->isChecked());
        QVERIFY(window.dialog->findChild<QRadioButton*>(output)->isChecked());
    }

    // The counter of the last batch goes back to empty when the list is emptied, by any of the
    // removals; while rows are left it keeps what it showed.
    void theCounterEmptiesWithTheList_data() {
        QTest::addColumn<QString>("removal");  // "all", "succeeded", "selected"
        QTest::addColumn<bool>("everyRow");
        QTest::addColumn<QString>("counter");
        QTest::newRow("전체") << "all" << true << "";
        QTest::newRow("성공한 것만, all succeeded") << "succeeded" << true << "";
        QTest::newRow("성공한 것만, one left") << "succeeded" << false << "2 / 2";
        QTest::newRow("목록에서 제거, every row") << "selected" << true << "";
        QTest::newRow("목록에서 제거, one row") << "selected" << false << "2 / 2";
    }
    void theCounterEmptiesWithTheList() {
        QFETCH(QString, removal);
        QFETCH(bool, everyRow);
        QFETCH(QString, counter);
        TempDir dir;
        WriteFile(dir / "a.bin", Bytes(10, 1));
        WriteFile(dir / "b.bin", Bytes(10, 2));
        Window window;
        CMyListCtrl* list = window.dialog->List();
        QVERIFY(list->AddFile(QString::fromStdString(dir / "a.bin")));
        QVERIFY(list->AddFile(QString::fromStdString(dir / "b.bin")));
        // As a batch of both rows leaves them: both succeeded, or the second failed.
        list->SetCell(0, COL_RESULT, QStringLiteral("1"), -1);
        list->SetCell(1, COL_RESULT, everyRow ? QStringLiteral("1") : QStringLiteral("-1"), -1);
        window.Find<QLabel>("counter")->setText(QStringLiteral("2 / 2"));
        if (removal == "all") {
            QTest::mouseClick(window.Find<QPushButton>("removeAllButton"), Qt::LeftButton);
        } else if (removal == "succeeded") {
            QTest::mouseClick(window.Find<QPushButton>("removeSucceededButton"), Qt::LeftButton);
        } else {
            list->setFocus();
            if (everyRow) {
                list->selectAll();
            } else {
                list->selectRow(0);
            }
            QTest::keyClick(list, Qt::Key_Delete);
        }
        QCOMPARE(list->RowCount(), everyRow ? 0 : 1);
        QCOMPARE(window.Find<QLabel>("counter")->text(), counter);
    }

    // Start checks the list first, then the output; nothing else changes when it refuses.
    void startRefusals_data() {
        QTest::addColumn<bool>("rows");
        QTest::addColumn<bool>("outputOptions");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty list") << false << true << "scrambleRadio" << kNoFiles;
        QTest::newRow("empty list, no output") << false << false << "scrambleRadio" << kNoFiles;
        QTest::newRow("empty list, check") << false << false << "checkRadio" << kNoFiles;
        QTest::newRow("no output, scramble") << true << false << "scrambleRadio" << kNoOutput;
        QTest::newRow("no output, restore") << true << false << "restoreRadio" << kNoOutput;
    }
    void startRefusals() {
        QFETCH(bool, rows);
        QFETCH(bool, outputOptions);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        TempDir dir;
        WriteFile(dir / "a.bin", Bytes(10, 1));
        Window window;
        if (rows) QVERIFY(window.dialog->List()->AddFile(QString::fromStdString(dir / "a.bin")));
        if (!outputOptions) window.UncheckOutputOptions();
        window.dialog->findChild<QRadioButton*>(kind)->setChecked(true);
        QTest::mouseClick(window.Find<QPushButton>("startButton"), Qt::LeftButton);
        QCOMPARE(window.boxes.Texts(), QStringList{message});
        QVERIFY(!window.dialog->IsBatchRunning());
        QCOMPARE(window.Find<QPushButton>("closeButton")->text(), QStringLiteral("닫기"));
        QVERIFY(window.Find<QPushButton>("startButton")->isEnabled());
        QCOMPARE(window.Find<QLabel>("counter")->text(), QString());
    }

    // Files dropped on the list: folders, missing paths, duplicates and URLs that are not local
    // files add nothing; the rest of the same drop is added in its order.
    void dropOnTheList() {
        TempDir dir;
        WriteFile(dir / "a.bin", Bytes(10, 1));
        WriteFile(dir / "b.bin", Bytes(10, 2));
        WriteFile(dir / "A.bin", Bytes(10, 3));
        QDir().mkdir(QString::fromStdString(dir / "folder"));
        Window window;
        CMyListCtrl* list = window.dialog->List();
        QList<QUrl> urls =
            FileUrls({dir / "a.bin", dir / "folder", dir / "missing.bin", dir / "a.bin", "/"});
        urls << QUrl(QStringLiteral("smb://server/share/a.bin"))
             << QUrl(QStringLiteral("file://otherhost/tmp/a.bin"));
        urls << FileUrls({dir / "b.bin", dir / "A.bin"});
        QVERIFY(DropUrls(list->viewport(), urls));
        QCOMPARE(list->RowCount(), 3);
        QCOMPARE(list->CellText(0, COL_PATH), QString::fromStdString(dir / "a.bin"));
        QCOMPARE(list->CellText(1, COL_PATH), QString::fromStdString(dir / "b.bin"));
        QCOMPARE(list->CellText(2, COL_PATH), QString::fromStdString(dir / "A.bin"));
        QCOMPARE(list->CellText(0, COL_STATUS), QString());
        QCOMPARE(list->CellText(0, COL_RESULT), QStringLiteral("0"));
        // A second drop of a listed file adds nothing.
        QVERIFY(DropUrls(list->viewport(), FileUrls({dir / "b.bin"})));
        QCOMPARE(list->RowCount(), 3);
        QCOMPARE(window.boxes.Texts(), QStringList{});
    }

    // The folder field takes the first folder of a drop; the window stores it, unchecks both
    // output options and reads the job kind anew. A drop without a folder changes nothing.
    void dropOnTheFolderField() {
        TempDir dir;
        WriteFile(dir / "a.bin", Bytes(10, 1));
        QDir().mkdir(QString::fromStdString(dir / "one"));
        QDir().mkdir(QString::fromStdString(dir / "two"));
        Window window;
        auto* field = window.Find<CMyEdit>("outputFolderField");
        QVERIFY(DropUrls(field, FileUrls({dir / "a.bin"})));
        QCOMPARE(field->text(), QString());
        QVERIFY(window.Find<QRadioButton>("overwriteRadio")->isChecked());

        QVERIFY(DropUrls(field, FileUrls({dir / "a.bin", dir / "one", dir / "two"})));
        QCOMPARE(field->text(), QString::fromStdString(dir / "one"));
        QVERIFY(!window.Find<QRadioButton>("overwriteRadio")->isChecked());
        QVERIFY(!window.Find<QRadioButton>("sameFolderRadio")->isChecked());

        // With a folder chosen and both options unchecked, Start runs (the list is empty here,
        // so it stops at the list check, which comes first).
        QTest::mouseClick(window.Find<QPushButton>("startButton"), Qt::LeftButton);
        QCOMPARE(window.boxes.Texts(), QStringList{kNoFiles});
    }

    // A folder whose path does not fit the path field is refused with a message and changes
    // nothing.
    void tooLongFolderIsRefused() {
        TempDir dir;
        std::string deep = dir.path();
        while (deep.size() < 300) {
            deep += "/" + std::string(60, 'd');
            QVERIFY(QDir().mkdir(QString::fromStdString(deep)));
        }
        Window window;
        auto* field = window.Find<CMyEdit>("outputFolderField");
        DropUrls(field, FileUrls({deep}));
        QTRY_COMPARE(window.boxes.Texts(), QStringList{FolderPathTooLongText()});
        QCOMPARE(field->text(), QString());
        QVERIFY(window.Find<QRadioButton>("overwriteRadio")->isChecked());
    }

    // Ctrl+O opens the file dialog wherever the focus is; the chosen files are listed by the
    // drop rules and nothing else changes.
    void ctrlOAddsFilesFromAnywhere_data() {
        QTest::addColumn<QString>("focus");
        QTest::newRow("password field") << "passwordField";
        QTest::newRow("folder field") << "outputFolderField";
        QTest::newRow("Start") << "startButton";
        QTest::newRow("Close") << "closeButton";
        QTest::newRow("list") << "fileList";
        QTest::newRow("remove all") << "removeAllButton";
    }
    void ctrlOAddsFilesFromAnywhere() {
        QFETCH(QString, focus);
        TempDir dir;
        WriteFile(dir / "a.bin", Bytes(10, 1));
        WriteFile(dir / "b.bin", Bytes(10, 2));
        QDir().mkdir(QString::fromStdString(dir / "folder"));
        Window window;
        CMyListCtrl* list = window.dialog->List();
        QVERIFY(list->AddFile(QString::fromStdString(dir / "a.bin")));
        QWidget* focused = window.dialog->findChild<QWidget*>(focus);
        focused->setFocus();
        QCOMPARE(QApplication::focusWidget(), focused);

        FileDialogAnswer dialog(
            uitest::HandBack(QString::fromStdString(dir.path()), {"b.bin", "folder", "a.bin"}));
        QTest::keyClick(focused, Qt::Key_O, Qt::ControlModifier);
        QVERIFY(dialog.Seen().seen);
        QCOMPARE(dialog.Seen().title, QStringLiteral("파일 추가"));
        QCOMPARE(dialog.Seen().mode, QFileDialog::ExistingFiles);
        QCOMPARE(dialog.Seen().parent, window.dialog.get());
        QCOMPARE(list->RowCount(), 2);
        QCOMPARE(list->CellText(1, COL_PATH), QString::fromStdString(dir / "b.bin"));
        QCOMPARE(window.Find<QLineEdit>("outputFolderField")->text(), QString());
        QVERIFY(window.Find<QRadioButton>("overwriteRadio")->isChecked());
        QCOMPARE(window.boxes.Texts(), QStringList{});
    }

    // Ctrl+Shift+O chooses the output folder wherever the focus is, exactly as a dropped folder:
    // the field shows it and both output options go off, so Start needs no option; too long a
    // path is refused with the drop's message; Cancel changes nothing.
    void ctrlShiftOChoosesTheOutputFolder_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("answer");  // "out", "too long" or "cancel"
        // clang-format off
        QTest::newRow("from the password field") << "passwordField" << "out";
        QTest::newRow("from the list") << "fileList" << "out";
        QTest::newRow("from Start") << "startButton" << "out";
        QTest::newRow("too long a path") << "passwordField" << "too long";
        QTest::newRow("cancel") << "passwordField" << "cancel";
        // clang-format on
    }
    void ctrlShiftOChoosesTheOutputFolder() {
        QFETCH(QString, focus);
        QFETCH(QString, answer);
        TempDir dir;
        WriteFile(dir / "a.bin", Bytes(10, 1));
        const std::string out = dir / "out";
        QDir().mkdir(QString::fromStdString(out));
        std::string deep = dir.path();
        while (deep.size() < 300) {
            deep += "/" + std::string(60, 'd');
            QVERIFY(QDir().mkdir(QString::fromStdString(deep)));
        }
        const QString chosen = QString::fromStdString(answer == "too long" ? deep : out);
        Window window;
        QVERIFY(window.dialog->List()->AddFile(QString::fromStdString(dir / "a.bin")));
        window.Find<QRadioButton>("sameFolderRadio")->setChecked(true);
        QWidget* focused = window.dialog->findChild<QWidget*>(focus);
        focused->setFocus();

        FileDialogAnswer dialog(answer == "cancel" ? uitest::Cancel()
                                                   : uitest::ChooseFolder(chosen));
        QTest::keyClick(focused, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(dialog.Seen().seen);
        QCOMPARE(dialog.Seen().title, QStringLiteral("폴더 선택"));
        QCOMPARE(dialog.Seen().mode, QFileDialog::Directory);
        QCOMPARE(dialog.Seen().parent, window.dialog.get());

        auto* field = window.Find<CMyEdit>("outputFolderField");
        if (answer == "out") {
            QCOMPARE(field->text(), chosen);
            QVERIFY(!window.Find<QRadioButton>("overwriteRadio")->isChecked());
            QVERIFY(!window.Find<QRadioButton>("sameFolderRadio")->isChecked());
            QCOMPARE(window.boxes.Texts(), QStringList{});
        } else {
            QCOMPARE(field->text(), QString());
            QVERIFY(window.Find<QRadioButton>("sameFolderRadio")->isChecked());
            const QStringList refusal =
                answer == "too long" ? QStringList{FolderPathTooLongText()} : QStringList{};
            QCOMPARE(window.boxes.Texts(), refusal);
        }
    }

    // Shift+F10 opens the context menu of the control that has the focus.
    void shiftF10OpensTheFocusedControlsMenu_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("firstItem");
        // clang-format off
        QTest::newRow("list") << "fileList" << "파일 추가…";
        QTest::newRow("folder field") << "outputFolderField" << "폴더 선택…";
        // clang-format on
    }
    void shiftF10OpensTheFocusedControlsMenu() {
        QFETCH(QString, focus);
        QFETCH(QString, firstItem);
        Window window;
        QWidget* focused = window.dialog->findChild<QWidget*>(focus);
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_F10, Qt::ShiftModifier);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
        QCOMPARE(menu->parentWidget(), focused);
        QCOMPARE(menu->actions().value(0)->text(), firstItem);
        menu->close();
        QVERIFY(window.dialog->isVisible());
    }

    void escapeIsSwallowedAndCloseEnds() {
        Window window;
        QSignalSpy finished(window.dialog.get(), &QDialog::finished);
        QTest::keyClick(window.dialog.get(), Qt::Key_Escape);
        QTest::keyClick(window.Find<QWidget>("passwordField"), Qt::Key_Escape);
        QVERIFY(window.dialog->isVisible());
        QCOMPARE(finished.count(), 0);
        QTest::mouseClick(window.Find<QPushButton>("closeButton"), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!window.dialog->isVisible());
    }

    void closeBoxEndsWhenIdle() {
        Window window;
        QSignalSpy finished(window.dialog.get(), &QDialog::finished);
        QVERIFY(window.dialog->close());
        QCOMPARE(finished.count(), 1);
    }

    void helpOpensTheHelpWindow() {
        Window window;
        QString shownTitle;
        bool wasModal = false;
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* help = qobject_cast<CHelpDlg*>(modal);
            if (!help) return;
            shownTitle = help->windowTitle();
            wasModal = help->isModal();
            help->accept();
        });
        QTest::mouseClick(window.Find<QPushButton>("helpButton"), Qt::LeftButton);
        QCOMPARE(shownTitle, QStringLiteral("Varnok 도움말"));
        QVERIFY(wasModal);
        QVERIFY(window.dialog->isVisible());
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
