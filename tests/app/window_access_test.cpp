// The main window as a keyboard or screen-reader user meets it, and at any size: what each
// control is spoken as, Enter on a focused button, drops on the password field, the counter
// shown whole, the layout of a larger window and the row tool tips of cut paths.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "AppTestSupport.h"
#include "CHelpDlg.h"
#include "CMyListCtrl.h"
#include "CVarnokDlg.h"
#include "DialogUnits.h"
#include "EdgeAnchors.h"
#include "FittingLabel.h"
#include "TestFiles.h"
#include "WindowProgress.h"
#include "WorkFileModel.h"

using namespace varnok;
using namespace varnok::test;

namespace {

using Window = ShownMainWindow;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A drop as file managers send it: the URLs, and the same as plain text, which a line edit
// would take.
bool DropFromFileManager(QWidget* target, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    QStringList lines;
    for (const QUrl& url : urls) lines << url.toString();
    mime.setText(lines.join(QLatin1Char('\n')));
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted() || drop.isAccepted();
}

}  // namespace

class WindowAccessTest : public QObject {
    Q_OBJECT
private slots:
    // Each control is spoken by what it shows; those that show no text by their own name.
    void spokenNames_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        // clang-format off
        QTest::newRow("password") << "passwordField" << "비밀번호" << "";
        QTest::newRow("scramble") << "scrambleRadio" << "변조하기" << "";
        QTest::newRow("restore") << "restoreRadio" << "복원하기" << "";
        QTest::newRow("check") << "checkRadio" << "검사하기" << "";
        QTest::newRow("overwrite") << "overwriteRadio" << "원본 덮어쓰기" << "";
        QTest::newRow("same folder") << "sameFolderRadio" << "같은 폴더에 출력하기" << "";
        QTest::newRow("start") << "startButton" << "시작" << "";
        QTest::newRow("close") << "closeButton" << "닫기" << "";
        QTest::newRow("help") << "helpButton" << "도움말" << "";
        QTest::newRow("list") << "fileList" << "작업 파일"
                              << "작업할 파일을 드랙 & 드롭이나 Ctrl+O로 추가하세요. 작업 결과 보기: Shift+F1";
        QTest::newRow("folder") << "outputFolderField" << "출력 경로" << "출력할 폴더를 드랙 & 드롭하세요";
        QTest::newRow("remove all") << "removeAllButton" << "전체" << "목록 삭제";
        QTest::newRow("remove succeeded") << "removeSucceededButton" << "성공한 것만" << "목록 삭제";
        QTest::newRow("progress") << "progressBar" << "진행률" << "";
        QTest::newRow("counter") << "counter" << "" << "진행 파일";
        // clang-format on
    }
    void spokenNames() {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, description);
        Window window;
        QWidget* control = window.Find(id.toLatin1().constData());
        QVERIFY(control);
        QCOMPARE(SpokenName(control), name);
        QCOMPARE(SpokenDescription(control), description);
    }

    // The progress bar is spoken as 0 to 100 percent: empty when the window opens, whole at the
    // end of a job, never more.
    void progressIsSpokenInPercent_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("spoken");  // the value a screen reader reads against 0..100
        QTest::newRow("opened") << -1 << 0;
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("half") << 50 << 50;
        QTest::newRow("whole") << 100 << 100;
    }
    void progressIsSpokenInPercent() {
        QFETCH(int, position);
        QFETCH(int, spoken);
        Window window;
        auto* bar = window.Find<QProgressBar>("progressBar");
        if (position >= 0) SetBarPosition(bar, position);
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(bar);
        QVERIFY(access && access->valueInterface());
        QCOMPARE(access->valueInterface()->minimumValue().toInt(), 0);
        QCOMPARE(access->valueInterface()->maximumValue().toInt(), 100);
        QCOMPARE(access->valueInterface()->currentValue().toInt(), spoken);
    }

    // The folder field's hint is shown as a placeholder, not held as its text: a screen reader
    // reads an empty value, and Copy copies nothing. A folder is the field's value.
    void folderHintIsNotTheFieldsValue() {
        TempDir dir;
        Window window;
        auto* field = window.Find<QLineEdit>("outputFolderField");
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(field);
        QCOMPARE(access->text(QAccessible::Value), QString());
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(window.dialog->OnFolderDropped(Q(dir.path())), 1);
        QCOMPARE(access->text(QAccessible::Value), Q(dir.path()));
    }

    // Each radio group is a grouping that owns its buttons, named as the window names it: a
    // screen reader says which choice a button belongs to.
    void radioGroupsOwnTheirButtons_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("job kind") << "작업종류" << QStringList{"변조하기", "복원하기", "검사하기"};
        QTest::newRow("output") << "출력옵션"
                                << QStringList{"원본 덮어쓰기", "같은 폴더에 출력하기"};
    }
    void radioGroupsOwnTheirButtons() {
        QFETCH(QString, group);
        QFETCH(QStringList, buttons);
        Window window;
        QAccessibleInterface* found = nullptr;
        for (QWidget* w : window.dialog->findChildren<QWidget*>()) {
            QAccessibleInterface* access = QAccessible::queryAccessibleInterface(w);
            if (access && access->role() == QAccessible::Grouping &&
                access->text(QAccessible::Name) == group) {
                found = access;
            }
        }
        QVERIFY(found);
        QStringList members;
        for (int i = 0; i < found->childCount(); ++i) {
            QAccessibleInterface* child = found->child(i);
            QCOMPARE(child->role(), QAccessible::RadioButton);
            QCOMPARE(child->parent(), found);
            members << child->text(QAccessible::Name);
        }
        QCOMPARE(members, buttons);
    }

    // A file dragged onto the password field is refused there: the field stays as it was.
    void dropsOnThePasswordField() {
        TempDir dir;
        WriteFile(dir / "a.bin", Bytes(10, 1));
        Window window;
        auto* password = window.Find<QLineEdit>("passwordField");
        QVERIFY(!DropFromFileManager(password, FileUrls({dir / "a.bin"})));
        QCOMPARE(password->text(), QString());
        QTest::keyClicks(password, QStringLiteral("pw"));
        QVERIFY(!DropFromFileManager(password, FileUrls({dir / "a.bin"})));
        QCOMPARE(password->text(), QStringLiteral("pw"));
        QCOMPARE(window.dialog->List()->RowCount(), 0);
    }

    // Enter on a focused push button does that button's action, as Space does; only Start
    // starts a batch.
    void enterOnAFocusedButton_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<bool>("batch");  // whether a batch ran
        QTest::addColumn<int>("rowsLeft");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("helpShown");
        // clang-format off
        QTest::newRow("닫기, Enter") << "closeButton" << Qt::Key_Return << false << 1 << true << false;
        QTest::newRow("닫기, keypad Enter") << "closeButton" << Qt::Key_Enter << false << 1 << true << false;
        QTest::newRow("도움말, Enter") << "helpButton" << Qt::Key_Return << false << 1 << false << true;
        QTest::newRow("전체, Enter") << "removeAllButton" << Qt::Key_Return << false << 0 << false << false;
        QTest::newRow("성공한 것만, Enter") << "removeSucceededButton" << Qt::Key_Return << false << 1 << false
                                            << false;
        QTest::newRow("시작, Enter") << "startButton" << Qt::Key_Return << true << 1 << false << false;
        QTest::newRow("list, Enter") << "fileList" << Qt::Key_Return << true << 1 << false << false;
        QTest::newRow("radio, Enter") << "scrambleRadio" << Qt::Key_Return << true << 1 << false << false;
        // clang-format on
    }
    void enterOnAFocusedButton() {
        QFETCH(QString, id);
        QFETCH(Qt::Key, key);
        QFETCH(bool, batch);
        QFETCH(int, rowsLeft);
        QFETCH(bool, closed);
        QFETCH(bool, helpShown);
        TempDir dir;
        const Bytes content(4096, 7);
        WriteFile(dir / "a.bin", content);
        Window window;
        QVERIFY(window.dialog->List()->AddFile(Q(dir / "a.bin")));
        QSignalSpy finished(window.dialog.get(), &QDialog::finished);
        QSignalSpy batchFinished(window.dialog.get(), &CVarnokDlg::BatchFinished);
        bool sawHelp = false;
        QTimer::singleShot(0, [&] {
            if (auto* help = qobject_cast<CHelpDlg*>(QApplication::activeModalWidget())) {
                sawHelp = true;
                help->accept();
            }
        });
        QWidget* control = window.Find(id.toLatin1().constData());
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), control);
        QTest::keyClick(control, key);
        if (batch) QVERIFY(batchFinished.count() == 1 || batchFinished.wait(60000));
        QCOMPARE(batchFinished.count(), batch ? 1 : 0);
        QCOMPARE(window.dialog->List()->RowCount(), rowsLeft);
        QCOMPARE(finished.count(), closed ? 1 : 0);
        QCOMPARE(sawHelp, helpShown);
        // A batch gives the row its outcome (the file is too small to scramble); no other key
        // press touches the row or the file.
        if (rowsLeft == 1) {
            QCOMPARE(window.dialog->List()->CellText(0, COL_STATUS).isEmpty(), !batch);
        }
        QVERIFY(ReadFile(dir / "a.bin") == content);
    }

    // "9999 / 9999" is drawn whole in the counter's box, at a smaller size where it must be;
    // the counts of a small batch keep the window's font.
    void counterShowsTheWholeText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ownSize");
        QTest::newRow("2 / 6") << "2 / 6" << true;
        QTest::newRow("111 / 500") << "111 / 500" << true;
        QTest::newRow("9999 / 9999") << "9999 / 9999" << false;
    }
    void counterShowsTheWholeText() {
        QFETCH(QString, text);
        QFETCH(bool, ownSize);
        Window window;
        auto* counter = window.Find<FittingLabel>("counter");
        QVERIFY(counter);
        counter->setText(text);
        QFont drawn = counter->font();
        drawn.setPointSizeF(counter->DrawnPointSize());
        QVERIFY(QFontMetricsF(drawn).horizontalAdvance(text) <= counter->contentsRect().width());
        QCOMPARE(counter->DrawnPointSize() == counter->font().pointSizeF(), ownSize);
        // Never smaller than it must be: a quarter point larger would not fit.
        if (!ownSize) {
            drawn.setPointSizeF(counter->DrawnPointSize() + 0.5);
            QVERIFY(QFontMetricsF(drawn).horizontalAdvance(text) > counter->contentsRect().width());
        }
        QCOMPARE(SpokenName(counter), text);
    }

    // The template's size is the smallest; a larger window gives the room to the list (and
    // the fields beside and below it), and every other control keeps its distance to its edges.
    // Every control of the window is here, so a control given the wrong edges is found.
    void aLargerWindow() {
        Window window;
        const DialogUnits du(DialogFont(kMainDialogPointSize));
        const QSize templateSize = du.ToPixels(QSize(370, 313));
        QCOMPARE(window.dialog->minimumSize(), templateSize);
        QCOMPARE(window.dialog->size(), templateSize);
        const int dx = 300;
        const int dy = 200;
        window.dialog->resize(templateSize + QSize(dx, dy));
        QCOMPARE(window.dialog->size(), templateSize + QSize(dx, dy));
        struct Expected {
            const char* id;
            QRect units;
            int moveX, moveY, growX, growY;
        };
        // Every control of the window.
        const Expected expected[] = {
            {"passwordLabel", {6, 6, 33, 8}, 0, 0, 0, 0},  // password: top left
            {"passwordField", {6, 16, 122, 14}, 0, 0, 0, 0},
            {"jobKindBox", {132, 6, 164, 30}, 0, 0, 0, 0},  // job kind: top left
            {"scrambleRadio", {138, 18, 48, 10}, 0, 0, 0, 0},
            {"restoreRadio", {192, 18, 48, 10}, 0, 0, 0, 0},
            {"checkRadio", {246, 18, 48, 10}, 0, 0, 0, 0},
            {"startButton", {299, 14, 50, 16}, dx, 0, 0, 0},  // Start: top right
            {"fileListLabel", {6, 42, 102, 8}, 0, 0, 0, 0},   // the list's label: top left
            {"removeLabel", {228, 42, 36, 8}, dx, 0, 0, 0},   // removals: top right
            {"removeSucceededButton", {270, 42, 46, 11}, dx, 0, 0, 0},
            {"removeAllButton", {324, 42, 34, 11}, dx, 0, 0, 0},
            {"fileList", {6, 54, 360, 186}, 0, 0, dx, dy},            // the list takes the room
            {"outputFolderLabel", {6, 252, 35, 8}, 0, dy, 0, 0},      // its label: bottom left
            {"outputFolderField", {48, 252, 216, 14}, 0, dy, dx, 0},  // the folder field widens
            {"overwriteRadio", {276, 246, 90, 10}, dx, dy, 0, 0},  // output options: bottom right
            {"sameFolderRadio", {276, 258, 90, 10}, dx, dy, 0, 0},
            {"counter", {6, 276, 34, 8}, 0, dy, 0, 0},              // counter: bottom left
            {"progressBar", {42, 276, 324, 6}, 0, dy, dx, 0},       // progress bar widens
            {"closeButton", {160, 294, 50, 16}, dx / 2, dy, 0, 0},  // Close: bottom centre
            {"helpButton", {279, 298, 34, 11}, dx, dy, 0, 0},       // Help: bottom right
        };
        for (const Expected& control : expected) {
            QRect place = du.ToPixels(control.units);
            place.translate(control.moveX, control.moveY);
            place.setSize(place.size() + QSize(control.growX, control.growY));
            QWidget* widget = window.Find(control.id);
            QVERIFY2(widget, control.id);
            // Its place in the window (radio buttons lie in their group).
            QCOMPARE(QRect(widget->mapTo(window.dialog.get(), QPoint(0, 0)), widget->size()),
                     place);
        }
        // The 작업종류 frame keeps its size and never runs behind 시작.
        QGroupBox* jobKind = nullptr;
        for (QGroupBox* box : window.dialog->findChildren<QGroupBox*>()) {
            if (box->title() == QStringLiteral("작업종류")) jobKind = box;
        }
        QVERIFY(jobKind);
        QCOMPARE(jobKind->geometry(), du.ToPixels(QRect(132, 6, 164, 30)));
        QVERIFY(!jobKind->geometry().intersects(window.Find("startButton")->geometry()));
        // Back at the template's size every control is at its template place again.
        window.dialog->resize(templateSize);
        QCOMPARE(window.Find("fileList")->geometry(), du.ToPixels(QRect(6, 54, 360, 186)));
        QCOMPARE(window.Find("closeButton")->geometry(), du.ToPixels(QRect(160, 294, 50, 16)));
    }

    // The smallest size is the template's unless the screen leaves less room; then the
    // stretched controls give up what is missing, down to their own least.
    void smallestSize_data() {
        QTest::addColumn<QSize>("room");
        QTest::addColumn<QSize>("minimum");
        QTest::newRow("room to spare") << QSize(1920, 1080) << QSize(648, 548);
        QTest::newRow("exactly the template") << QSize(648, 548) << QSize(648, 548);
        QTest::newRow("too low") << QSize(1000, 480) << QSize(648, 480);
        QTest::newRow("too narrow and low") << QSize(600, 400) << QSize(600, 400);
        QTest::newRow("tiny") << QSize(100, 100) << QSize(248, 348);
    }
    void smallestSize() {
        QFETCH(QSize, room);
        QFETCH(QSize, minimum);
        QCOMPARE(MinimumClientSize(QSize(648, 548), QSize(400, 200), room), minimum);
    }

    // The whole window fits its screen with its frame, every control inside it; the list keeps at
    // least a few rows. On a screen with room for the template this is the template's size
    // (aLargerWindow); on a small screen the list gives up the difference.
    void fitsTheScreen() {
        Window window;
        const QRect room = window.dialog->screen()->availableGeometry();
        const QSize framed = window.dialog->frameGeometry().size();
        QVERIFY2(framed.height() <= room.height() && framed.width() <= room.width(),
                 qPrintable(QStringLiteral("%1 x %2 on %3 x %4")
                                .arg(framed.width())
                                .arg(framed.height())
                                .arg(room.width())
                                .arg(room.height())));
        for (QWidget* control :
             window.dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!control->isVisible()) continue;
            QVERIFY2(window.dialog->rect().contains(control->geometry()),
                     qPrintable(control->objectName()));
        }
        const DialogUnits du(DialogFont(kMainDialogPointSize));
        QVERIFY(window.Find("fileList")->height() >= du.Y(60));
        QVERIFY(window.Find("closeButton")->geometry().bottom() < window.dialog->height());
    }

    // The tool tip of a row whose path the column cuts shows the path above the status; with
    // the whole path in view it shows the status alone.
    void toolTipOfACutPath() {
        TempDir dir;
        const std::string shortPath = dir / "a.bin";
        const std::string longPath = dir / (std::string(200, 'x') + ".bin");
        WriteFile(shortPath, Bytes(10, 1));
        WriteFile(longPath, Bytes(10, 2));
        Window window;
        CMyListCtrl* list = window.dialog->List();
        QVERIFY(list->AddFile(Q(shortPath)));
        QVERIFY(list->AddFile(Q(longPath)));
        list->SetCell(0, COL_STATUS, QStringLiteral("상태 하나"), -1);
        list->SetCell(1, COL_STATUS, QStringLiteral("상태 둘"), -1);
        const auto tipAt = [&](int row) {
            QToolTip::hideText();
            const QRect cell = list->visualRect(list->model()->index(row, COL_PATH));
            QHelpEvent help(QEvent::ToolTip, cell.center(),
                            list->viewport()->mapToGlobal(cell.center()));
            QApplication::sendEvent(list->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(tipAt(0), QStringLiteral("상태 하나"));
        QCOMPARE(tipAt(1), Q(longPath) + QStringLiteral("\n상태 둘"));
        // Wide enough for the whole path, the tip is the status alone.
        window.dialog->resize(window.dialog->size() + QSize(2000, 0));
        QCOMPARE(tipAt(1), QStringLiteral("상태 둘"));
        QToolTip::hideText();
    }
};

QTEST_MAIN(WindowAccessTest)
#include "window_access_test.moc"
