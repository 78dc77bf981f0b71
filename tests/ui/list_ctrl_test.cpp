// The work-file list: drops by the adding rules, files chosen in the file dialog (Ctrl+O and the
// context menu) by the same rules, the context menu from the mouse and the keyboard, the cell
// calls, tool tips, header sorting with its arrow, the three removals, and what a running batch
// blocks.
#include <fcntl.h>
#include <unistd.h>

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>
#include <QtTest>
#include <functional>
#include <optional>

#include "CMyListCtrl.h"
#include "FileDialogAnswer.h"
#include "SortArrowHeader.h"
#include "UiTestFiles.h"

using namespace varnok;
using uitest::Drop;
using uitest::FileDialogAnswer;
using uitest::FileUrls;
using uitest::TestFolder;

namespace {

// Drives the work-file list with the events a user would cause (drops, keys, header clicks, right
// clicks, hovering) and compares the rows that result with tables of expected paths. A typical
// test creates real files in its own TestFolder, turns their names into URLs, sends them with
// Drop() and reads the path column back through Column(). Tests that need real geometry, focus or
// shortcuts use ShownList, which waits for an exposed and active window; the others use a bare
// list. No list is shared between tests, but the tool tip belongs to the whole application, so the
// test that checks for its absence clears it first.
QStringList Column(const CMyListCtrl& list, int column) {
    QStringList texts;
    for (int row = 0; row < list.RowCount(); ++row) texts.push_back(list.CellText(row, column));
    return texts;
}

// The files the tables of drops and dialog answers name: two names that differ in case, a
// third file, one in a sub-folder, and a link to nothing.
void MakeTableFiles(TestFolder& folder) {
    // "a.txt" and "A.txt" are two files only on a file system that tells case apart, which the
    // rows about case rely on. "missing.txt" appears in the tables but is deliberately not created
    // here.
    folder.File("a.txt");
    folder.File("A.txt");
    folder.File("b.txt");
    folder.File("sub/c.txt");
    folder.DanglingLink("dangling");
}

// What a drop item of the tables names: a file name in the test folder, or one of a few
// special URLs.
QUrl UrlOf(const TestFolder& folder, const QString& item) {
    if (item == "smb") return QUrl(QStringLiteral("smb://server/share/a.txt"));
    // This URL and the next carry the path of a file that does exist on this machine. Code that
    // looked at the path alone and ignored the scheme or the host would add a row, and the table
    // would catch it.
    if (item == "sftp") return QUrl(QStringLiteral("sftp://host") + folder.PathOf("a.txt"));
    if (item == "other host") return QUrl(QStringLiteral("file://server") + folder.PathOf("a.txt"));
    // The counterpart to "other host": a file URL with a host part that still means this machine.
    // It names b.txt, so the expected row cannot be mixed up with the a.txt of the remote URLs.
    if (item == "localhost")
        return QUrl(QStringLiteral("file://localhost") + folder.PathOf("b.txt"));
    if (item == "root") return QUrl::fromLocalFile(QStringLiteral("/"));
    // A name whose bytes are not UTF-8, as a file manager percent-encodes it.
    if (item == "not utf-8") return QUrl(QStringLiteral("file://") + folder.Path() + "/%FF.txt");
    // Building the URL does not look at the disk, so names such as "missing.txt" and "dangling"
    // reach the list like any other and it is the list that has to turn them down.
    return QUrl::fromLocalFile(folder.PathOf(item));
}

// A list shown at a size where header sections can be clicked and cells hovered; it is the
// active window, so window-wide shortcuts reach it.
struct ShownList {
    CMyListCtrl list;
    ShownList() {
        // Wide enough for the columns the tests open, and tall enough that two or three rows leave
        // empty space below them, where the context-menu test clicks.
        list.resize(640, 320);
        list.show();
        // A failed QVERIFY would only return from this constructor, and the test would carry on
        // with a window that gets no clicks. qFatal ends the run instead.
        if (!QTest::qWaitForWindowExposed(&list)) qFatal("list not exposed");
        list.activateWindow();
        if (!QTest::qWaitForWindowActive(&list)) qFatal("list not active");
    }
};

// The popup the list shows, once it is open; null when none opens.
QMenu* OpenPopup(CMyListCtrl& list) {
    // The tests go on once the triggering event has been handled and find the menu by polling, so
    // the list has to open it without blocking. If it waited inside the event handler until the
    // menu closed, this line would not be reached.
    if (!QTest::qWaitFor([&] { return list.PopupMenu()->isVisible(); })) return nullptr;
    return list.PopupMenu();
}

// Clicks through the header's viewport, as a mouse does, so that the header's own click handling
// takes part in the test as well as the list's.
void ClickHeader(CMyListCtrl& list, int column) {
    SortArrowHeader* header = list.Header();
    // A hidden column is opened first, as a user drags its divider.
    if (header->sectionSize(column) == 0) header->resizeSection(column, 80);
    // Five pixels inside the section's left edge: far enough in not to be taken for a grab at the
    // divider, and within any section the tests open, since those are 80 pixels wide.
    const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Widths of the arrow's rows drawn in the header's shadow colour at the right end of a
// section, top to bottom (rows without arrow pixels left out).
QList<int> ArrowRows(CMyListCtrl& list, int column) {
    // Measures what is actually painted, so a header that reports an arrow but does not draw it is
    // still caught. Section positions are used directly as image pixels, which holds at a device
    // pixel ratio of 1.
    SortArrowHeader* header = list.Header();
    const QImage image = header->grab().toImage();
    const QRgb shadow = header->palette().color(QPalette::Dark).rgb();
    const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        int width = 0;
        // Looks at the last 24 pixels of the section. The lower bound is cut at 0 for a section
        // near the left edge, and the upper bound at the image width for one that reaches past the
        // visible header.
        for (int x = std::max(0, right - 24); x < right && x < image.width(); ++x) {
            // Only exact, opaque matches count, so blended edge pixels would not widen a row. A
            // down arrow reads 9, 7, 5, 3, 1 from top to bottom, an up arrow the reverse.
            if (qAlpha(image.pixel(x, y)) == 255 &&
                (image.pixel(x, y) & 0xffffff) == (shadow & 0xffffff))
                ++width;
        }
        if (width > 0) rows.push_back(width);
    }
    return rows;
}

}  // namespace

// Each slot without the _data ending is a test; where a slot with that ending exists, the test
// runs once for each of its rows, with a fresh folder and list each time.
class ListCtrlTest : public QObject {
    Q_OBJECT
private slots:
    void startsEmptyAndNamed() {
        CMyListCtrl list;
        QCOMPARE(list.objectName(), QStringLiteral("fileList"));
        QVERIFY(!list.accessibleName().isEmpty());
        QVERIFY(!list.Header()->accessibleName().isEmpty());
        QCOMPARE(list.RowCount(), 0);
        QCOMPARE(list.model()->columnCount(), 3);
        QCOMPARE(list.model()->headerData(COL_PATH, Qt::Horizontal).toString(),
                 QStringLiteral("파일명"));
        QCOMPARE(list.model()->headerData(COL_STATUS, Qt::Horizontal).toString(), QString());
        QCOMPARE(list.model()->headerData(COL_RESULT, Qt::Horizontal).toString(), QString());
        // The two extra columns start at width 0 but are not hidden, as the isColumnHidden check
        // states. Opening them therefore takes no more than resizing their section, which
        // ClickHeader and the tool tip test depend on.
        QCOMPARE(list.Header()->sectionSize(COL_STATUS), 0);
        QCOMPARE(list.Header()->sectionSize(COL_RESULT), 0);
        QVERIFY(!list.isColumnHidden(COL_STATUS));
        QCOMPARE(list.selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(list.selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(list.showGrid());
        QCOMPARE(list.RemoveFromListAction()->objectName(), QStringLiteral("removeFromListAction"));
        QCOMPARE(list.RemoveFromListAction()->text(), QStringLiteral("목록에서 제거"));
    }

    void pathFillsTheWidth() {
        ShownList shown;
        // Path takes the whole viewport because the other two columns take up nothing.
        QCOMPARE(shown.list.Header()->sectionSize(COL_PATH), shown.list.viewport()->width());
    }

    // Rows hold a 16-pixel image or a line of the list's font, whichever is taller.
    void rowsFollowTheFont() {
        CMyListCtrl list;
        QFont font = list.font();
        font.setPointSize(30);
        list.setFont(font);
        // Strictly more than the font's height, so a line of large text keeps some room around it.
        QVERIFY(list.verticalHeader()->defaultSectionSize() > QFontMetrics(font).height());
        font.setPointSize(4);
        list.setFont(font);
        QVERIFY(list.verticalHeader()->defaultSectionSize() >= kRowImageSize);
        // Shows that the height goes down again. A list that only ever grew its rows would still
        // have the height of the 30 point font here and pass the check before this one.
        QVERIFY(list.verticalHeader()->defaultSectionSize() < 30);
    }

    // "first" and "second" are two drops made one after the other, "rows" the paths expected after
    // both. The entries are names that UrlOf() understands. An empty "second" means that there is
    // only one drop.
    void dropsAddFilesByTheRules_data() {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("files in the drop's order")
            << QStringList{"b.txt", "a.txt"} << QStringList{} << QStringList{"b.txt", "a.txt"};
        QTest::newRow("a folder adds nothing, the files around it are added")
            << QStringList{"a.txt", "sub", "b.txt"} << QStringList{}
            << QStringList{"a.txt", "b.txt"};
        QTest::newRow("a folder is not expanded")
            << QStringList{"sub"} << QStringList{} << QStringList{};
        // Two ways of being unreadable: a name with nothing behind it, and a link that exists
        // while its target does not. The good file after them shows that a bad path does not end
        // the drop.
        QTest::newRow("unreadable paths add nothing")
            << QStringList{"missing.txt", "dangling", "a.txt"} << QStringList{}
            << QStringList{"a.txt"};
        QTest::newRow("a path twice in one drop gives one row")
            << QStringList{"a.txt", "b.txt", "a.txt"} << QStringList{}
            << QStringList{"a.txt", "b.txt"};
        QTest::newRow("a listed path adds nothing, the rest of the drop is added")
            << QStringList{"a.txt"} << QStringList{"a.txt", "b.txt"}
            << QStringList{"a.txt", "b.txt"};
        QTest::newRow("paths differing in case are two rows")
            << QStringList{"a.txt"} << QStringList{"A.txt"} << QStringList{"a.txt", "A.txt"};
        // Duplicates are recognised by the path's text and not by the file it leads to, so
        // "sub/./c.txt" gets a row although it is the same file as "sub/c.txt", and its spelling
        // is kept.
        QTest::newRow("another spelling of a listed file is a row of its own")
            << QStringList{"sub/c.txt"} << QStringList{"sub/./c.txt"}
            << QStringList{"sub/c.txt", "sub/./c.txt"};
        QTest::newRow("URLs of other machines add nothing")
            << QStringList{"smb", "sftp", "other host", "b.txt"} << QStringList{}
            << QStringList{"b.txt"};
        QTest::newRow("a localhost file URL is a local file")
            << QStringList{"localhost"} << QStringList{} << QStringList{"b.txt"};
        QTest::newRow("a name that is not UTF-8 cannot be reached and adds nothing")
            << QStringList{"not utf-8", "b.txt"} << QStringList{} << QStringList{"b.txt"};
        QTest::newRow("the root adds nothing")
            << QStringList{"root", "a.txt"} << QStringList{} << QStringList{"a.txt"};
        // The dropped folder adds nothing itself, but that does not rule out a file inside it
        // which the same drop names directly.
        QTest::newRow("a file inside a dropped folder's sibling")
            << QStringList{"sub", "sub/c.txt"} << QStringList{} << QStringList{"sub/c.txt"};
    }
    void dropsAddFilesByTheRules() {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(QStringList, rows);
        TestFolder folder;
        MakeTableFiles(folder);
        // A file whose name is the single byte FF plus ".txt" is made with plain system calls,
        // since a QString cannot carry that raw byte to TestFolder. The file has to exist:
        // otherwise its row would show only that a missing file is skipped, not that an
        // unreachable name is.
        const QByteArray latin1 = QFile::encodeName(folder.Path()) + "/\xff.txt";
        const int fd = ::open(latin1.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);

        CMyListCtrl list;
        for (const QStringList& drop : {first, second}) {
            // A case with an empty second drop makes just one; sending a drop without URLs would
            // be a different test.
            if (drop.isEmpty()) continue;
            QList<QUrl> urls;
            for (const QString& item : drop) urls.push_back(UrlOf(folder, item));
            // The drop counts as accepted even when no row comes of it, as with a lone folder.
            // Refusal is for drags that carry no URLs at all.
            QVERIFY(Drop(list.viewport(), urls));
        }
        QStringList expected;
        for (const QString& name : rows) expected.push_back(folder.PathOf(name));
        QCOMPARE(Column(list, COL_PATH), expected);
        for (int row = 0; row < list.RowCount(); ++row) {
            QCOMPARE(list.CellText(row, COL_STATUS), QString());
            // A new row starts with an empty status, the flag "0" and the picture for new files;
            // removals and sorting by the flag column build on that "0".
            QCOMPARE(list.CellText(row, COL_RESULT), QStringLiteral("0"));
            QCOMPARE(list.RowImageOf(row), int(IMG_NEW));
        }
    }

    // Ctrl+O opens the desktop's file dialog for several files; what it hands back is added by
    // the drop rules, in its order, also while a batch runs (the rows wait for the next batch).
    void theFileDialogAddsByTheDropRules_data() {
        QTest::addColumn<QStringList>("listed");  // rows before the dialog opens
        QTest::addColumn<QString>("answer");      // choose, hand back or cancel
        QTest::addColumn<QStringList>("names");   // in the dialog's name field
        QTest::addColumn<bool>("batch");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("one file") << QStringList{} << "choose" << QStringList{"a.txt"} << false
                                  << QStringList{"a.txt"};
        QTest::newRow("several files in the order chosen")
            << QStringList{} << "choose" << QStringList{"b.txt", "a.txt", "sub/c.txt"} << false
            << QStringList{"b.txt", "a.txt", "sub/c.txt"};
        QTest::newRow("a listed file adds nothing, the others are added")
            << QStringList{"a.txt"} << "choose" << QStringList{"a.txt", "b.txt"} << false
            << QStringList{"a.txt", "b.txt"};
        QTest::newRow("a folder and a listed file handed back are skipped")
            << QStringList{"a.txt"} << "hand back" << QStringList{"sub", "a.txt", "b.txt"} << false
            << QStringList{"a.txt", "b.txt"};
        QTest::newRow("paths gone or unreadable since they were picked are skipped")
            << QStringList{} << "hand back" << QStringList{"missing.txt", "dangling", "b.txt"}
            << false << QStringList{"b.txt"};
        QTest::newRow("cancel adds nothing")
            << QStringList{"a.txt"} << "cancel" << QStringList{"b.txt"} << false
            << QStringList{"a.txt"};
        QTest::newRow("during a batch the rows are appended")
            << QStringList{"a.txt"} << "choose" << QStringList{"b.txt", "A.txt"} << true
            << QStringList{"a.txt", "b.txt", "A.txt"};
    }
    void theFileDialogAddsByTheDropRules() {
        QFETCH(QStringList, listed);
        QFETCH(QString, answer);
        QFETCH(QStringList, names);
        QFETCH(bool, batch);
        QFETCH(QStringList, rows);
        TestFolder folder;
        MakeTableFiles(folder);
        ShownList shown;
        CMyListCtrl& list = shown.list;
        // These rows are added directly, before the batch flag is set, so the dialog is the only
        // thing under test while a batch runs.
        for (const QString& name : listed) QVERIFY(list.AddFile(folder.PathOf(name)));
        list.SetBatchRunning(batch);

        // The answer has to be in place before the key press, because the dialog opens in response
        // to it and the checks after the key press do not wait.
        FileDialogAnswer dialog(answer == "choose"      ? uitest::ChooseFiles(folder.Path(), names)
                                : answer == "hand back" ? uitest::HandBack(folder.Path(), names)
                                                        : uitest::Cancel());
        // The key goes to the list in an active window; a shortcut is not triggered in a window
        // that is not active, which is why ShownList waits for activation.
        QTest::keyClick(&list, Qt::Key_O, Qt::ControlModifier);
        QVERIFY(dialog.Seen().seen);
        QCOMPARE(dialog.Seen().title, QStringLiteral("파일 추가"));
        QCOMPARE(dialog.Seen().mode, QFileDialog::ExistingFiles);
        QVERIFY(dialog.Seen().modal);
        // The list as parent ties the dialog to the list's window, which together with the modal
        // check above keeps input away from that window while files are being picked.
        QCOMPARE(dialog.Seen().parent, &list);
        // Qt's own dialog only where the platform offers no other.
        QVERIFY(!dialog.Seen().options.testFlag(QFileDialog::DontUseNativeDialog));

        QStringList expected;
        for (const QString& name : rows) expected.push_back(folder.PathOf(name));
        QCOMPARE(Column(list, COL_PATH), expected);
        // Starts behind the rows that were there before, so only those the dialog added are
        // checked. For a cancelled dialog the loop runs zero times.
        for (int row = listed.size(); row < list.RowCount(); ++row) {
            QCOMPARE(list.CellText(row, COL_RESULT), QStringLiteral("0"));
            QCOMPARE(list.RowImageOf(row), int(IMG_NEW));
        }
    }

    // The context menu opens wherever the list is right-clicked, rows under the pointer or not:
    // "파일 추가…" first (always available), then "목록에서 제거" (greyed while a batch runs).
    void theContextMenuOpensAnywhere_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("where");  // on a row, or the empty space below the rows
        QTest::addColumn<bool>("batch");
        QTest::newRow("an empty list") << 0 << "empty space" << false;
        QTest::newRow("below the rows") << 2 << "empty space" << false;
        QTest::newRow("on a row") << 2 << "row" << false;
        QTest::newRow("below the rows during a batch") << 2 << "empty space" << true;
    }
    void theContextMenuOpensAnywhere() {
        QFETCH(int, rows);
        QFETCH(QString, where);
        QFETCH(bool, batch);
        TestFolder folder;
        ShownList shown;
        CMyListCtrl& list = shown.list;
        for (int i = 0; i < rows; ++i) QVERIFY(list.AddFile(folder.File(QString::number(i))));
        list.SetBatchRunning(batch);
        // Either the middle of the first row's path cell or a point 10 pixels above the bottom
        // edge, which two rows in a 320 pixel high list do not reach.
        const QPoint at = where == "row" ? list.visualRect(list.model()->index(0, 0)).center()
                                         : QPoint(20, list.viewport()->height() - 10);
        // Checks the test's own assumption: if a larger font made the rows cover the "empty"
        // point, the case would fail here and not pass for the wrong reason.
        QCOMPARE(list.indexAt(at).isValid(), where == "row");

        // A mouse event goes to the viewport with both positions filled in: the local one says
        // which row was hit, the global one where the menu has to appear.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list.viewport(), &click);
        QMenu* menu = OpenPopup(list);
        QVERIFY(menu);
        QCOMPARE(menu->pos(), list.viewport()->mapToGlobal(at));
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions[0], list.AddFilesAction());
        QCOMPARE(actions[0]->text(), QStringLiteral("파일 추가…"));
        QCOMPARE(actions[0]->objectName(), QStringLiteral("addFilesAction"));
        QCOMPARE(actions[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        QVERIFY(actions[0]->isShortcutVisibleInContextMenu());
        QVERIFY(actions[0]->isEnabled());
        QCOMPARE(actions[1], list.RemoveFromListAction());
        QCOMPARE(actions[1]->text(), QStringLiteral("목록에서 제거"));
        // Removing is blocked during a batch while adding stays possible, because a new row goes
        // to the end and leaves the positions of the existing rows alone.
        QCOMPARE(actions[1]->isEnabled(), !batch);

        // Its first item opens the file dialog.
        FileDialogAnswer dialog(uitest::Cancel());
        actions[0]->trigger();
        // The popup is closed by hand, since trigger() runs the action without the click that
        // would normally close the menu.
        menu->hide();
        QVERIFY(dialog.Seen().seen);
        QCOMPARE(dialog.Seen().title, QStringLiteral("파일 추가"));
    }

    // Shift+F10 opens the menu where the Menu key does: below the current row's left end, or
    // at the list's top-left corner when there is no current row.
    void shiftF10OpensTheMenuAsTheMenuKeyDoes_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("current");  // -1: none
        QTest::newRow("an empty list") << 0 << -1;
        QTest::newRow("rows, none current") << 3 << -1;
        QTest::newRow("the third row current") << 3 << 2;
    }
    void shiftF10OpensTheMenuAsTheMenuKeyDoes() {
        QFETCH(int, rows);
        QFETCH(int, current);
        TestFolder folder;
        ShownList shown;
        CMyListCtrl& list = shown.list;
        for (int i = 0; i < rows; ++i) QVERIFY(list.AddFile(folder.File(QString::number(i))));
        // For -1 the model returns an invalid index, and making that the current index means
        // having no current row. One variable thus serves both kinds of case.
        const QModelIndex currentIndex = list.model()->index(current, 0);
        // The expected spot is worked out in the viewport's coordinates and then mapped to the
        // screen, because a menu's position is a screen position. With the third row current it is
        // that row's bottom left corner, without a current row the viewport's origin.
        const QPoint anchor = list.viewport()->mapToGlobal(
            current >= 0 ? list.visualRect(currentIndex).bottomLeft() : QPoint(0, 0));
        // The list makes its first row current whenever it gains the focus without one, as when
        // a menu closes; each opening starts from the row of this case.
        auto openedAt = [&](const std::function<void()>& open) -> std::optional<QPoint> {
            list.setCurrentIndex(currentIndex);
            open();
            QMenu* menu = OpenPopup(list);
            // A menu that never opens, or that starts with the wrong action, comes back as an
            // empty optional. The comparison with the anchor then fails in the test body, where
            // QCOMPARE can end the test, which it could not do from a lambda that returns a value.
            if (menu == nullptr) return std::nullopt;
            const QPoint at = menu->pos();
            if (menu->actions().value(0) != list.AddFilesAction()) return std::nullopt;
            // Closed before the next opening: a menu still on screen would satisfy OpenPopup() at
            // once, and Shift+F10 would pass with the position left by the Menu key.
            menu->hide();
            return at;
        };

        // What the window system delivers for the Menu key.
        const auto byMenuKey = openedAt([&] {
            // The event carries the centre of the list as its position, yet the menu is expected
            // at the row's corner. So the list has to work out the place itself for keyboard
            // events and not use the one it is given.
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, list.rect().center(),
                                      list.mapToGlobal(list.rect().center()));
            QCoreApplication::sendEvent(&list, &menuKey);
        });
        QCOMPARE(byMenuKey, std::optional<QPoint>(anchor));
        const auto byShiftF10 =
            openedAt([&] { QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier); });
        QCOMPARE(byShiftF10, std::optional<QPoint>(anchor));

        // F10 alone and Ctrl+Shift+F10 are other keys.
        QTest::keyClick(&list, Qt::Key_F10);
        // Shift+F10 must match exactly; a handler that only looked for Shift among the modifiers
        // would open the menu here as well.
        QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier);
        QVERIFY(!list.PopupMenu()->isVisible());
    }

    // A path longer than a path field is still listed; its job refuses it with a message.
    void aLongPathIsListed() {
        TestFolder folder;
        // The length counts the whole path, folder included, so it is 300 units wherever the
        // temporary folder happens to be.
        const QString path = folder.FileOfLength(300);
        CMyListCtrl list;
        QVERIFY(Drop(list.viewport(), FileUrls({path})));
        QCOMPARE(Column(list, COL_PATH), QStringList{path});
    }

    void aDropWithoutUrlsIsRefused() {
        CMyListCtrl list;
        QMimeData mime;
        // The text looks like a path on purpose: plain text must not be read as a file name, only
        // URLs count.
        mime.setText(QStringLiteral("/etc/hostname"));
        // Just the drag enter is sent, because that is where a target says whether it wants the
        // drag.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list.viewport(), &enter);
        QVERIFY(!enter.isAccepted());
        QCOMPARE(list.RowCount(), 0);
    }

    void tenThousandFilesInOneDrop() {
        TestFolder folder;
        QStringList paths;
        for (int i = 0; i < 10000; ++i) {
            // Numbers are padded to five digits, so 42 gives "f00042.bin".
            paths.push_back(folder.File(QStringLiteral("f%1.bin").arg(i, 5, 10, QLatin1Char('0'))));
        }
        QStringList drop = paths;
        // Repeats every hundredth path, which makes 10100 URLs for 10000 rows. The size also
        // matters for speed: searching all earlier rows for each new path would need tens of
        // millions of comparisons here.
        for (int i = 0; i < 10000; i += 100) drop.push_back(paths[i]);  // repeats within it
        CMyListCtrl list;
        QVERIFY(Drop(list.viewport(), FileUrls(drop)));
        QCOMPARE(list.RowCount(), 10000);
        QCOMPARE(Column(list, COL_PATH), paths);
        // The same files again add nothing; one new file after them is added.
        QVERIFY(Drop(list.viewport(), FileUrls(paths + QStringList{folder.File("new.bin")})));
        QCOMPARE(list.RowCount(), 10001);
        // The row after the first 10000 has index 10000, so the one new file landed at the end
        // although 10000 refused paths came before it in the drop.
        QCOMPARE(list.CellText(10000, COL_PATH), folder.PathOf("new.bin"));
    }

    void setCellWritesOneRow() {
        TestFolder folder;
        CMyListCtrl list;
        QVERIFY(Drop(list.viewport(), FileUrls({folder.File("a.txt"), folder.File("b.txt")})));

        // An image of -1 leaves the row's picture as it is, and an empty optional leaves the text
        // as it is. The third call uses the latter to change the picture without touching the
        // path.
        list.SetCell(1, COL_STATUS, QStringLiteral("복원 완료"), -1);
        list.SetCell(1, COL_RESULT, QStringLiteral("1"), -1);
        list.SetCell(1, COL_PATH, std::nullopt, IMG_DONE);
        QCOMPARE(list.CellText(1, COL_STATUS), QStringLiteral("복원 완료"));
        QCOMPARE(list.CellText(1, COL_RESULT), QStringLiteral("1"));
        QCOMPARE(list.CellText(1, COL_PATH), folder.PathOf("b.txt"));
        QCOMPARE(list.RowImageOf(1), int(IMG_DONE));
        // Row 0 is read as well, to show that writing to row 1 did not spill over into its
        // neighbour.
        QCOMPARE(list.RowImageOf(0), int(IMG_NEW));
        QCOMPARE(list.CellText(0, COL_STATUS), QString());

        // Past the end: nothing happens, nothing is read.
        list.SetCell(2, COL_STATUS, QStringLiteral("x"), IMG_FAILED);
        list.SetCell(99, COL_PATH, QStringLiteral("/x"), -1);
        QCOMPARE(list.RowCount(), 2);
        QCOMPARE(list.CellText(2, COL_STATUS), QString());
        // Reading past the end gives -1 for the picture and an empty text, the same values a
        // caller gets for "no picture" and "no status".
        QCOMPARE(list.RowImageOf(2), -1);

        // A new path takes the old one's place in the duplicate rule.
        list.SetCell(0, COL_PATH, folder.File("a.txt.vnv"), -1);
        // The new path counts as listed from now on, so dropping it adds nothing. The old path is
        // free again, and the next drop makes it a third row. SetCell therefore has to keep the
        // duplicate check in step with the cell.
        QVERIFY(Drop(list.viewport(), FileUrls({folder.PathOf("a.txt.vnv")})));
        QCOMPARE(list.RowCount(), 2);
        QVERIFY(Drop(list.viewport(), FileUrls({folder.PathOf("a.txt")})));
        QCOMPARE(Column(list, COL_PATH),
                 (QStringList{folder.PathOf("a.txt.vnv"), folder.PathOf("b.txt"),
                              folder.PathOf("a.txt")}));
    }

    void successText() {
        QCOMPARE(CMyListCtrl::MakeSuccessText(QString()), QStringLiteral("작업 성공. "));
        // Feeding the result back in gives the phrase twice: the function adds to the text it is
        // given and does not replace it. The space at the end belongs to the phrase and keeps the
        // two apart.
        QCOMPARE(CMyListCtrl::MakeSuccessText(CMyListCtrl::MakeSuccessText(QString())),
                 QStringLiteral("작업 성공. 작업 성공. "));
    }

    void toolTipShowsTheStatusOverEveryCell() {
        TestFolder folder;
        ShownList shown;
        CMyListCtrl& list = shown.list;
        QVERIFY(Drop(list.viewport(), FileUrls({folder.File("a.txt"), folder.File("b.txt")})));
        const QString status = QStringLiteral("변조 완료 (변조방법 : 방법3)");
        list.SetCell(0, COL_STATUS, status, -1);
        // Both columns start with width 0, so their cells have no area to hover over until they
        // are opened.
        list.Header()->resizeSection(COL_STATUS, 60);
        list.Header()->resizeSection(COL_RESULT, 60);

        for (int column : {COL_PATH, COL_STATUS, COL_RESULT}) {
            const QRect cell = list.visualRect(list.model()->index(0, column));
            // The help event is what Qt sends once the pointer has rested on a widget. Sending it
            // directly saves the wait; the local position selects the cell, the global one places
            // the tip.
            QHelpEvent help(QEvent::ToolTip, cell.center(),
                            list.viewport()->mapToGlobal(cell.center()));
            QCoreApplication::sendEvent(list.viewport(), &help);
            QTRY_COMPARE(QToolTip::text(), status);
        }
        // A row whose status is still empty shows no tip.
        const QRect empty = list.visualRect(list.model()->index(1, COL_PATH));
        QHelpEvent help(QEvent::ToolTip, empty.center(),
                        list.viewport()->mapToGlobal(empty.center()));
        QCoreApplication::sendEvent(list.viewport(), &help);
        // Retries because a tip is taken down with a short delay, and the one from row 0 may still
        // be on screen at this point.
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // A screen reader hears a row as its path and its result text: the path cell is described by
    // the status, the status cell says it, and the flag column says nothing of its 0, 1 or -1,
    // which stays for the program alone.
    void rowsAreSpokenAsPathAndResult_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("flag");
        QTest::newRow("new") << ""
                             << "0";
        QTest::newRow("succeeded") << "변조 완료 (변조방법 : 방법3)"
                                   << "1";
        QTest::newRow("failed") << "변조된 파일이 아니거나 손상된 파일입니다."
                                << "-1";
    }
    void rowsAreSpokenAsPathAndResult() {
        QFETCH(QString, status);
        QFETCH(QString, flag);
        TestFolder folder;
        ShownList shown;
        CMyListCtrl& list = shown.list;
        QVERIFY(Drop(list.viewport(), FileUrls({folder.File("a.txt")})));
        list.SetCell(0, COL_STATUS, status, -1);
        list.SetCell(0, COL_RESULT, flag, -1);
        // The interface belongs to Qt's accessibility cache, so it is not deleted here.
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&list);
        QVERIFY(table && table->tableInterface());
        QAccessibleInterface* path = table->tableInterface()->cellAt(0, COL_PATH);
        QCOMPARE(path->text(QAccessible::Name), folder.PathOf("a.txt"));
        QCOMPARE(path->text(QAccessible::Description), status);
        QCOMPARE(table->tableInterface()->cellAt(0, COL_STATUS)->text(QAccessible::Name), status);
        // The name has to be empty while CellText() below still returns the flag, so the silence
        // comes from what the model tells assistive tools and not from an emptied cell.
        QCOMPARE(table->tableInterface()->cellAt(0, COL_RESULT)->text(QAccessible::Name),
                 QString());
        QCOMPARE(list.CellText(0, COL_RESULT), flag);
    }

    // Shift+F1 shows the current row's path and result text by the row, the keyboard's way to
    // the tool tip; without a current row it shows nothing.
    void shiftF1ShowsTheCurrentRowsResult_data() {
        QTest::addColumn<int>("current");  // -1: none
        QTest::addColumn<QString>("tip");  // "{a}", "{b}": the rows' paths
        // The tip has the path on the first line and the status on the second. Without a status
        // the line break goes too, as the next case shows.
        QTest::newRow("a row with a result") << 1 << "{b}\n변조 완료 (변조방법 : 방법3)";
        QTest::newRow("a row without one") << 0 << "{a}";
        QTest::newRow("no current row") << -1 << "";
    }
    void shiftF1ShowsTheCurrentRowsResult() {
        QFETCH(int, current);
        QFETCH(QString, tip);
        TestFolder folder;
        ShownList shown;
        CMyListCtrl& list = shown.list;
        QVERIFY(Drop(list.viewport(), FileUrls({folder.File("a.txt"), folder.File("b.txt")})));
        list.SetCell(1, COL_STATUS, QStringLiteral("변조 완료 (변조방법 : 방법3)"), -1);
        // Focus comes before the current index, because the list makes its first row current when
        // it gains focus without one. The other way round, the case without a current row would
        // end up with row 0.
        list.setFocus();
        list.setCurrentIndex(current < 0 ? QModelIndex() : list.model()->index(current, COL_PATH));
        // Tool tips belong to the application and not to the list, so one left by an earlier case
        // would still be visible and spoil the check that nothing is shown.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        QTest::keyClick(&list, Qt::Key_F1, Qt::ShiftModifier);
        // The temporary folder's path is known only at run time, so the table holds placeholders
        // that are filled in here. The case without a tip has none and stays empty.
        tip.replace(QStringLiteral("{a}"), folder.PathOf("a.txt"))
            .replace(QStringLiteral("{b}"), folder.PathOf("b.txt"));
        if (tip.isEmpty()) {
            QVERIFY(!QToolTip::isVisible());
        } else {
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), tip);
        }
        QToolTip::hideText();
    }

    void headerClicksSort_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("names");      // files dropped in this order
        QTest::addColumn<QStringList>("cells");      // texts written into `column`, if not the path
        QTest::addColumn<QStringList>("ascending");  // names in ascending order
        QTest::addColumn<QStringList>("descending");
        // Order goes by character codes: "A" is 65 and "a" is 97, so every upper case letter of
        // the basic alphabet comes before the lower case ones.
        QTest::newRow("upper case before lower case")
            << int(COL_PATH) << QStringList{"b.txt", "A.txt", "a.txt"} << QStringList{}
            << QStringList{"A.txt", "a.txt", "b.txt"} << QStringList{"b.txt", "a.txt", "A.txt"};
        // Compared character by character, "1" comes before "9", so 10 and 100 precede 9. "10.txt"
        // comes before "100.txt" because the dot has a lower code than the digit 0.
        QTest::newRow("digits sort as text")
            << int(COL_PATH) << QStringList{"9.txt", "10.txt", "100.txt"} << QStringList{}
            << QStringList{"10.txt", "100.txt", "9.txt"}
            << QStringList{"9.txt", "100.txt", "10.txt"};
        QTest::newRow("a prefix sorts first")
            << int(COL_PATH) << QStringList{"ab.txt", "ab"} << QStringList{}
            << QStringList{"ab", "ab.txt"} << QStringList{"ab.txt", "ab"};
        // U+1F600 is stored as D83D DE00, which sorts before U+FF21 by code units (by code
        // points it would sort after it).
        QTest::newRow("surrogates sort by their code units")
            << int(COL_PATH) << QStringList{"\uFF21.txt", "\U0001F600.txt", "z.txt"}
            << QStringList{} << QStringList{"z.txt", "\U0001F600.txt", "\uFF21.txt"}
            << QStringList{"\uFF21.txt", "\U0001F600.txt", "z.txt"};
        QTest::newRow("hangul by code units")
            << int(COL_PATH) << QStringList{"하.txt", "가.txt", "나.txt"} << QStringList{}
            << QStringList{"가.txt", "나.txt", "하.txt"}
            << QStringList{"하.txt", "나.txt", "가.txt"};
        // Text order happens to be number order for these three values, since the minus sign has a
        // lower code than the digits. The flags 1, -1, 0 of a, b, c therefore sort to b, c, a.
        QTest::newRow("the flag column: -1, 0, 1")
            << int(COL_RESULT) << QStringList{"a", "b", "c"} << QStringList{"1", "-1", "0"}
            << QStringList{"b", "c", "a"} << QStringList{"a", "c", "b"};
        // Descending is not the ascending list reversed. With y, x, y, x for a to d, ascending
        // gives b, d, a, c, and descending gives a, c, b, d: in both, b stays before d and a
        // before c. Reversing the sorted rows would break that.
        QTest::newRow("equal texts keep their order both ways")
            << int(COL_STATUS) << QStringList{"a", "b", "c", "d"} << QStringList{"y", "x", "y", "x"}
            << QStringList{"b", "d", "a", "c"} << QStringList{"a", "c", "b", "d"};
    }
    void headerClicksSort() {
        QFETCH(int, column);
        QFETCH(QStringList, names);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, ascending);
        QFETCH(QStringList, descending);
        TestFolder folder;
        ShownList shown;
        CMyListCtrl& list = shown.list;
        QStringList paths;
        for (const QString& name : names) paths.push_back(folder.File(name));
        QVERIFY(Drop(list.viewport(), FileUrls(paths)));
        // Runs only for cases that sort by a column other than the path. The cells are written in
        // drop order, which is why cells[i] belongs to paths[i] further down.
        for (int row = 0; row < cells.size(); ++row) list.SetCell(row, column, cells[row], -1);
        auto pathsOf = [&](const QStringList& order) {
            QStringList expected;
            for (const QString& name : order) expected.push_back(folder.PathOf(name));
            return expected;
        };

        ClickHeader(list, column);
        QVERIFY(list.IsSortAscending());
        QCOMPARE(Column(list, COL_PATH), pathsOf(ascending));
        // The second click on the same header turns the direction round, so both orders are tested
        // on one list, the descending one starting from rows already sorted.
        ClickHeader(list, column);
        QVERIFY(!list.IsSortAscending());
        QCOMPARE(Column(list, COL_PATH), pathsOf(descending));
        // Cells travel with their rows.
        if (!cells.isEmpty()) {
            for (int row = 0; row < list.RowCount(); ++row) {
                // Finds where the row's file stood in the original drop; the text written there
                // must still be next to that path. This catches a sort that moves the paths or one
                // column alone.
                const int from = paths.indexOf(list.CellText(row, COL_PATH));
                QCOMPARE(list.CellText(row, column), cells[from]);
            }
        }
    }

    void theArrowMarksTheLastClickedHeader() {
        TestFolder folder;
        ShownList shown;
        CMyListCtrl& list = shown.list;
        QVERIFY(Drop(list.viewport(), FileUrls({folder.File("b"), folder.File("a")})));
        // -1 means that no section has the arrow, the state before the first sort.
        QCOMPARE(list.Header()->ArrowSection(), -1);
        QVERIFY(ArrowRows(list, COL_PATH).isEmpty());

        ClickHeader(list, COL_PATH);  // first click: ascending, down arrow
        QCOMPARE(list.Header()->ArrowSection(), int(COL_PATH));
        QVERIFY(list.Header()->ArrowAscending());
        // The extra parentheses keep the commas of the list from being read as separate macro
        // arguments.
        QCOMPARE(ArrowRows(list, COL_PATH), (QList<int>{9, 7, 5, 3, 1}));

        ClickHeader(list, COL_PATH);  // same header again: descending, up arrow
        QVERIFY(!list.Header()->ArrowAscending());
        QCOMPARE(ArrowRows(list, COL_PATH), (QList<int>{1, 3, 5, 7, 9}));

        ClickHeader(list, COL_RESULT);  // another header flips again: ascending there
        // The direction is one switch for all columns: down, up, and down again here on a
        // different header. A new column does not start afresh with ascending; it gets that order
        // here because two clicks came before.
        QCOMPARE(list.Header()->ArrowSection(), int(COL_RESULT));
        QVERIFY(list.Header()->ArrowAscending());
        QVERIFY(ArrowRows(list, COL_PATH).isEmpty());
        QCOMPARE(ArrowRows(list, COL_RESULT), (QList<int>{9, 7, 5, 3, 1}));

        // Rows added after a sort go to the end, unsorted; the arrow stays.
        QVERIFY(Drop(list.viewport(), FileUrls({folder.File("0")})));
        QCOMPARE(list.CellText(2, COL_PATH), folder.PathOf("0"));
        QCOMPARE(list.Header()->ArrowSection(), int(COL_RESULT));
    }

    void removals_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<QStringList>("remaining");
        // Rows r0..r4 with the flags 1, 0, -1, 1, 0.
        const QStringList all{"r0", "r1", "r2", "r3", "r4"};
        QTest::newRow("all") << "all" << QList<int>{} << false << QStringList{};
        QTest::newRow("succeeded keeps failed and unprocessed rows")
            << "succeeded" << QList<int>{} << false << QStringList{"r1", "r2", "r4"};
        // Gaps matter because rows move up as others go. Taking out row 0 first turns rows 2 and 4
        // into 1 and 3, so removing by the original numbers from the top would hit the wrong rows.
        QTest::newRow("three non-adjacent selected rows")
            << "selected" << QList<int>{0, 2, 4} << false << QStringList{"r1", "r3"};
        QTest::newRow("adjacent selected rows")
            << "selected" << QList<int>{1, 2, 3} << false << QStringList{"r0", "r4"};
        QTest::newRow("nothing selected") << "selected" << QList<int>{} << false << all;
        QTest::newRow("the Delete key removes the selection")
            << "delete key" << QList<int>{3} << false << QStringList{"r0", "r1", "r2", "r4"};
        QTest::newRow("all, during a batch") << "all" << QList<int>{} << true << all;
        QTest::newRow("succeeded, during a batch") << "succeeded" << QList<int>{} << true << all;
        QTest::newRow("selected, during a batch") << "selected" << QList<int>{0, 2} << true << all;
        // Calls the method without the menu, whose action is greyed during a batch. The rows must
        // stay all the same, so the method needs a check of its own.
        QTest::newRow("selected, called directly during a batch")
            << "selected, called" << QList<int>{0, 2} << true << all;
        QTest::newRow("the Delete key during a batch")
            << "delete key" << QList<int>{3} << true << all;
    }
    void removals() {
        QFETCH(QString, command);
        QFETCH(QList<int>, selected);
        QFETCH(bool, batch);
        QFETCH(QStringList, remaining);
        TestFolder folder;
        ShownList shown;
        CMyListCtrl& list = shown.list;
        QStringList paths;
        for (int i = 0; i < 5; ++i) paths.push_back(folder.File(QStringLiteral("r%1").arg(i)));
        QVERIFY(Drop(list.viewport(), FileUrls(paths)));
        const QStringList flags{"1", "0", "-1", "1", "0"};
        // Two rows carry "1", two "0" and one "-1". "succeeded" has to take r0 and r3 only, so a
        // test for "not 0" would wrongly take r2 as well.
        for (int row = 0; row < 5; ++row) list.SetCell(row, COL_RESULT, flags[row], -1);
        for (int row : selected) {
            // Select adds to what is already selected, which lets the loop build a selection with
            // gaps; Rows extends each index to its whole row.
            list.selectionModel()->select(list.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // Set after the rows, flags and selection are ready, so that the removal is the first
        // thing to meet the running batch.
        list.SetBatchRunning(batch);

        if (command == "all") {
            list.RemoveAll();
        } else if (command == "succeeded") {
            list.RemoveSucceeded();
        } else if (command == "selected, called") {
            list.RemoveSelected();
        } else if (command == "delete key") {
            list.setFocus();
            QTest::keyClick(&list, Qt::Key_Delete);
        } else {
            // The popup of a right click, and its one command.
            QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10),
                                   list.viewport()->mapToGlobal(QPoint(10, 10)));
            QCoreApplication::sendEvent(list.viewport(), &menu);
            QTRY_VERIFY(list.PopupMenu()->isVisible());
            QAction* remove =
                list.PopupMenu()->findChild<QAction*>(QStringLiteral("removeFromListAction"));
            // The menu may show the action without being its parent, and a search among its
            // children then finds nothing. The check that follows makes sure that the action is in
            // the menu either way.
            if (remove == nullptr) remove = list.RemoveFromListAction();
            QVERIFY(list.PopupMenu()->actions().contains(remove));
            QCOMPARE(remove->isEnabled(), !batch);
            remove->trigger();
            list.PopupMenu()->hide();
        }
        QStringList expected;
        for (const QString& name : remaining) expected.push_back(folder.PathOf(name));
        QCOMPARE(Column(list, COL_PATH), expected);

        // Removed paths can be dropped again; listed ones still cannot.
        list.SetBatchRunning(false);
        // Whatever the command left, dropping all five paths must end at five rows. After removing
        // rows 0, 2 and 4, for instance, two are refused as listed and three come back; a removed
        // path still remembered as listed would leave the count short.
        QVERIFY(Drop(list.viewport(), FileUrls(paths)));
        QCOMPARE(list.RowCount(), 5);
    }

    void aBatchBlocksSortingButNotDrops() {
        TestFolder folder;
        ShownList shown;
        CMyListCtrl& list = shown.list;
        QVERIFY(Drop(list.viewport(), FileUrls({folder.File("b"), folder.File("a")})));
        list.SetBatchRunning(true);
        QVERIFY(list.IsBatchRunning());
        // A real click and a direct call to the handler are both tried: the first covers the
        // header, the second the handler's own check of the batch flag.
        ClickHeader(list, COL_PATH);
        list.OnHeaderItemClick(COL_PATH);  // a click that reached the handler all the same
        QCOMPARE(Column(list, COL_PATH), (QStringList{folder.PathOf("b"), folder.PathOf("a")}));
        // A blocked click must leave no trace at all. An arrow or a changed direction would claim
        // an order that the rows do not have.
        QCOMPARE(list.Header()->ArrowSection(), -1);
        QVERIFY(!list.IsSortAscending());
        // Drops still append.
        QVERIFY(Drop(list.viewport(), FileUrls({folder.File("c")})));
        QCOMPARE(list.RowCount(), 3);
        // After the batch the first click sorts ascending.
        list.SetBatchRunning(false);
        ClickHeader(list, COL_PATH);
        QVERIFY(list.IsSortAscending());
        // "c" was dropped during the batch and is sorted along with the rest, so rows added
        // meanwhile are ordinary rows afterwards.
        QCOMPARE(Column(list, COL_PATH),
                 (QStringList{folder.PathOf("a"), folder.PathOf("b"), folder.PathOf("c")}));
    }

    void sortingKeepsTheSelection() {
        TestFolder folder;
        ShownList shown;
        CMyListCtrl& list = shown.list;
        QVERIFY(Drop(list.viewport(),
                     FileUrls({folder.File("c"), folder.File("b"), folder.File("a")})));
        // Selects "c" while it is the first row. Sorting in ascending order moves it to the last,
        // so a selection that stayed at row 0 would end up on "a".
        list.selectionModel()->select(list.model()->index(0, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ClickHeader(list, COL_PATH);
        const QModelIndexList rows = list.selectionModel()->selectedRows();
        QCOMPARE(rows.size(), 1);
        // The selected row is found again through the selection model and identified by its path,
        // because the point is which file is selected and not which row number.
        QCOMPARE(list.CellText(rows[0].row(), COL_PATH), folder.PathOf("c"));
    }
};

// Supplies main() with the application object that widgets need. The include after it brings in
// the moc output for the class declared above, without which the program would not link.
QTEST_MAIN(ListCtrlTest)
#include "list_ctrl_test.moc"
