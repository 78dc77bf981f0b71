// The output-folder field: read-only but selectable, takes the first dropped folder and reports
// it at once, refuses a folder path that does not fit a path field; takes the folder chosen in
// the folder dialog ("폴더 선택…", first in its context menu, and Ctrl+Shift+O) by the same
// rules; Shift+F10 opens its menu as the Menu key does.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QtTest>
#include <functional>

#include "CMyEdit.h"
#include "FileDialogAnswer.h"
#include "RecordingMessageBoxes.h"
#include "UiTestFiles.h"

using namespace varnok;
using uitest::Drop;
using uitest::FileDialogAnswer;
using uitest::RecordingMessageBoxes;
using uitest::TestFolder;

namespace {

const QString kCue = QStringLiteral("출력할 폴더를 드랙 & 드롭하세요");

// A field as the main window sets it up, with what it reported and the boxes it showed.
struct Field {
    CMyEdit edit;
    RecordingMessageBoxes boxes;
    QStringList reported;
    QStringList textWhenReported;
    Field() {
        edit.setPlaceholderText(kCue);
        edit.SetMessageBoxes(&boxes);
        QObject::connect(
            &edit, &CMyEdit::FolderDropped, &edit,
            [this](const QString& path) {
                reported.push_back(path);
                textWhenReported.push_back(edit.text());
            },
            Qt::DirectConnection);
    }
    // Shown as its own active window, so window-wide shortcuts and menus reach it.
    void Show() {
        edit.resize(400, edit.sizeHint().height());
        edit.show();
        if (!QTest::qWaitForWindowActive(&edit)) qFatal("field not active");
    }
};

// The menu the field has open, once it shows; null when none opens.
QMenu* OpenMenu() {
    QMenu* menu = nullptr;
    const bool open = QTest::qWaitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr && menu->isVisible();
    });
    return open ? menu : nullptr;
}

QStringList Texts(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* action : actions) {
        texts.push_back(action->isSeparator() ? QStringLiteral("---") : action->text());
    }
    return texts;
}

}  // namespace

class MyEditTest : public QObject {
    Q_OBJECT
private slots:
    void readOnlyButSelectable() {
        Field field;
        QCOMPARE(field.edit.objectName(), QStringLiteral("outputFolderField"));
        QVERIFY(!field.edit.accessibleName().isEmpty());
        QVERIFY(field.edit.isReadOnly());
        QCOMPARE(field.edit.focusPolicy(), Qt::StrongFocus);
        QVERIFY(field.edit.acceptDrops());
        const QString chosen = QStringLiteral("/tmp/chosen");
        field.edit.setText(chosen);
        field.edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field.edit));
        field.edit.setFocus();
        QTest::keyClicks(&field.edit, QStringLiteral("typed"));
        QTest::keyClick(&field.edit, Qt::Key_Backspace);
        QCOMPARE(field.edit.text(), chosen);
        field.edit.selectAll();
        QCOMPARE(field.edit.selectedText(), chosen);
        field.edit.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), chosen);
    }

    void dropsTakeTheFirstFolder_data() {
        QTest::addColumn<QStringList>("drop");
        QTest::addColumn<QString>("taken");  // empty: the field stays empty
        QTest::newRow("one folder") << QStringList{"out"} << "out";
        QTest::newRow("a file, then a folder: the folder") << QStringList{"a.txt", "out"} << "out";
        QTest::newRow("two folders: the first") << QStringList{"out", "other"} << "out";
        QTest::newRow("a file only changes nothing") << QStringList{"a.txt"} << "";
        QTest::newRow("unreadable paths are skipped")
            << QStringList{"missing", "dangling", "other"} << "other";
        QTest::newRow("another machine's folder is skipped")
            << QStringList{"smb", "other"} << "other";
        QTest::newRow("the root is a folder like any other") << QStringList{"root"} << "/";
    }
    void dropsTakeTheFirstFolder() {
        QFETCH(QStringList, drop);
        QFETCH(QString, taken);
        TestFolder folder;
        folder.File("a.txt");
        folder.Folder("out");
        folder.Folder("other");
        folder.DanglingLink("dangling");
        QList<QUrl> urls;
        for (const QString& item : drop) {
            if (item == "smb") {
                urls.push_back(QUrl(QStringLiteral("smb://server/share/out")));
            } else if (item == "root") {
                urls.push_back(QUrl::fromLocalFile(QStringLiteral("/")));
            } else {
                urls.push_back(QUrl::fromLocalFile(folder.PathOf(item)));
            }
        }
        Field field;
        QVERIFY(Drop(&field.edit, urls));
        // Reported before the drop returned, with the field already showing it.
        const QString expected = taken.isEmpty() ? QString()
                                 : taken == "/"  ? QStringLiteral("/")
                                                 : folder.PathOf(taken);
        if (expected.isEmpty()) {
            QCOMPARE(field.edit.text(), QString());
            QVERIFY(field.reported.isEmpty());
        } else {
            QCOMPARE(field.edit.text(), expected);
            QCOMPARE(field.reported, QStringList{expected});
            QCOMPARE(field.textWhenReported, QStringList{expected});
        }
        QVERIFY(field.boxes.texts.isEmpty());
    }

    void aLaterDropReplacesTheFolder() {
        TestFolder folder;
        Field field;
        QVERIFY(Drop(&field.edit, uitest::FileUrls({folder.Folder("one")})));
        QVERIFY(Drop(&field.edit, uitest::FileUrls({folder.File("f.txt")})));
        QCOMPARE(field.edit.text(), folder.PathOf("one"));
        QVERIFY(Drop(&field.edit, uitest::FileUrls({folder.Folder("two")})));
        QCOMPARE(field.edit.text(), folder.PathOf("two"));
        QCOMPARE(field.reported, (QStringList{folder.PathOf("one"), folder.PathOf("two")}));
    }

    // The path field holds 259 code units and the NUL: 259 is taken, 260 refused with a box.
    void folderPathsMustFitTheField_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("taken");
        QTest::newRow("259 units fit") << 259 << true;
        QTest::newRow("260 units do not") << 260 << false;
        QTest::newRow("400 units do not") << 400 << false;
    }
    void folderPathsMustFitTheField() {
        QFETCH(int, length);
        QFETCH(bool, taken);
        TestFolder folder;
        const QString path = folder.FolderOfLength(length);
        QCOMPARE(path.size(), length);
        Field field;
        QVERIFY(Drop(&field.edit, uitest::FileUrls({path, folder.Folder("short")})));
        if (taken) {
            QCOMPARE(field.edit.text(), path);
            QCOMPARE(field.reported, QStringList{path});
            QVERIFY(field.boxes.texts.isEmpty());
        } else {
            // The refusal comes once the drop has returned; the folder after it is not taken.
            QTRY_COMPARE(field.boxes.texts, QStringList{FolderPathTooLongText()});
            QCOMPARE(field.edit.text(), QString());
            QVERIFY(field.reported.isEmpty());
        }
    }

    // The folder dialog: what it hands back is taken as a dropped folder is; too long a path is
    // refused with the same box; cancel changes nothing. It opens at the field's folder.
    void theFolderDialogTakesAFolderAsADrop_data() {
        QTest::addColumn<QString>("shown");   // the field's text before: a folder name or the cue
        QTest::addColumn<QString>("answer");  // choose or cancel
        QTest::addColumn<int>("length");      // of the chosen folder's path; 0: "out"
        QTest::addColumn<bool>("taken");
        // clang-format off
        QTest::newRow("a folder") << "" << "choose" << 0 << true;
        QTest::newRow("another folder replaces the one shown") << "other" << "choose" << 0 << true;
        QTest::newRow("259 units fit") << "" << "choose" << 259 << true;
        QTest::newRow("260 units are refused") << "" << "choose" << 260 << false;
        QTest::newRow("cancel") << "" << "cancel" << 0 << false;
        QTest::newRow("cancel keeps the folder shown") << "other" << "cancel" << 0 << false;
        // clang-format on
    }
    void theFolderDialogTakesAFolderAsADrop() {
        QFETCH(QString, shown);
        QFETCH(QString, answer);
        QFETCH(int, length);
        QFETCH(bool, taken);
        TestFolder folder;
        folder.Folder("other");
        const QString chosen = length > 0 ? folder.FolderOfLength(length) : folder.Folder("out");
        Field field;
        if (!shown.isEmpty()) field.edit.setText(folder.PathOf(shown));
        const QString before = field.edit.text();
        field.Show();

        FileDialogAnswer dialog(answer == "choose" ? uitest::ChooseFolder(chosen)
                                                   : uitest::Cancel());
        QTest::keyClick(&field.edit, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(dialog.Seen().seen);
        QCOMPARE(dialog.Seen().title, QStringLiteral("폴더 선택"));
        QCOMPARE(dialog.Seen().mode, QFileDialog::Directory);
        QVERIFY(dialog.Seen().modal);
        QCOMPARE(dialog.Seen().parent, &field.edit);
        QVERIFY(!dialog.Seen().options.testFlag(QFileDialog::DontUseNativeDialog));
        if (!shown.isEmpty()) QCOMPARE(dialog.Seen().directory, folder.PathOf(shown));

        if (taken) {
            QCOMPARE(field.edit.text(), chosen);
            QCOMPARE(field.reported, QStringList{chosen});
            QCOMPARE(field.textWhenReported, QStringList{chosen});
            QVERIFY(field.boxes.texts.isEmpty());
        } else {
            QCOMPARE(field.edit.text(), before);
            QVERIFY(field.reported.isEmpty());
            const QStringList refusal =
                length > 0 ? QStringList{FolderPathTooLongText()} : QStringList{};
            QCOMPARE(field.boxes.texts, refusal);
        }
    }

    // The context menu: "폴더 선택…" on top, then Qt's own items for a read-only field. The
    // mouse opens it at the pointer; the Menu key and Shift+F10 below the text cursor.
    void theContextMenuStartsWithTheFolderCommand_data() {
        QTest::addColumn<QString>("opening");
        QTest::newRow("right click") << "right click";
        QTest::newRow("Menu key") << "Menu key";
        QTest::newRow("Shift+F10") << "Shift+F10";
    }
    void theContextMenuStartsWithTheFolderCommand() {
        QFETCH(QString, opening);
        Field field;
        field.Show();
        QMenu* standard = field.edit.createStandardContextMenu();
        const QStringList standardTexts = Texts(standard->actions());
        delete standard;
        QVERIFY(!standardTexts.isEmpty());

        const QPoint click(30, 5);
        const QRect textCursor = field.edit.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QPoint expected = field.edit.mapToGlobal(textCursor.bottomLeft());
        if (opening == "right click") {
            QContextMenuEvent event(QContextMenuEvent::Mouse, click, field.edit.mapToGlobal(click));
            QCoreApplication::sendEvent(&field.edit, &event);
            expected = field.edit.mapToGlobal(click);
        } else if (opening == "Menu key") {
            QContextMenuEvent event(QContextMenuEvent::Keyboard, field.edit.rect().center(),
                                    field.edit.mapToGlobal(field.edit.rect().center()));
            QCoreApplication::sendEvent(&field.edit, &event);
        } else {
            QTest::keyClick(&field.edit, Qt::Key_F10, Qt::ShiftModifier);
        }
        QMenu* menu = OpenMenu();
        QVERIFY(menu);
        QCOMPARE(menu->pos(), expected);
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.value(0), field.edit.ChooseFolderAction());
        QCOMPARE(actions[0]->text(), QStringLiteral("폴더 선택…"));
        QCOMPARE(actions[0]->objectName(), QStringLiteral("chooseFolderAction"));
        QCOMPARE(actions[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
        QVERIFY(actions[0]->isShortcutVisibleInContextMenu());
        QVERIFY(actions[0]->isEnabled());
        QCOMPARE(Texts(actions.mid(1)), QStringList{"---"} + standardTexts);

        // Its first item opens the folder dialog.
        FileDialogAnswer dialog(uitest::Cancel());
        actions[0]->trigger();
        menu->close();
        QVERIFY(dialog.Seen().seen);
        QCOMPARE(dialog.Seen().title, QStringLiteral("폴더 선택"));
        // The menu is made for each opening and goes when it closes; the command stays.
        QTRY_VERIFY(field.edit.findChildren<QMenu*>().isEmpty());
        QCOMPARE(field.edit.ChooseFolderAction()->parent(), &field.edit);
    }

    void theRefusalIsImmediateOutsideADrop() {
        TestFolder folder;
        Field field;
        QVERIFY(!field.edit.TakeDroppedUrls(uitest::FileUrls({folder.FolderOfLength(300)})));
        QCOMPARE(field.boxes.texts, QStringList{FolderPathTooLongText()});
        QVERIFY(FolderPathTooLongText().contains(QStringLiteral("259")));
    }
};

QTEST_MAIN(MyEditTest)
#include "my_edit_test.moc"
