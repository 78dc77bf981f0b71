// The output-folder field: read-only but selectable, takes the first dropped folder and reports
// it at once, refuses a folder path that does not fit a path field.
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include "CMyEdit.h"
#include "RecordingMessageBoxes.h"
#include "UiTestFiles.h"

using namespace varnok;
using uitest::Drop;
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
        edit.setText(kCue);
        edit.SetMessageBoxes(&boxes);
        QObject::connect(
            &edit, &CMyEdit::FolderDropped, &edit,
            [this](const QString& path) {
                reported.push_back(path);
                textWhenReported.push_back(edit.text());
            },
            Qt::DirectConnection);
    }
};

}  // namespace

class MyEditTest : public QObject {
    Q_OBJECT
private slots:
    void readOnlyButSelectable() {
        Field field;
        QCOMPARE(field.edit.objectName(), QStringLiteral("1005"));
        QVERIFY(!field.edit.accessibleName().isEmpty());
        QVERIFY(field.edit.isReadOnly());
        QCOMPARE(field.edit.focusPolicy(), Qt::StrongFocus);
        QVERIFY(field.edit.acceptDrops());
        field.edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field.edit));
        field.edit.setFocus();
        QTest::keyClicks(&field.edit, QStringLiteral("typed"));
        QTest::keyClick(&field.edit, Qt::Key_Backspace);
        QCOMPARE(field.edit.text(), kCue);
        field.edit.selectAll();
        QCOMPARE(field.edit.selectedText(), kCue);
        field.edit.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), kCue);
    }

    void dropsTakeTheFirstFolder_data() {
        QTest::addColumn<QStringList>("drop");
        QTest::addColumn<QString>("taken");  // empty: the field keeps the cue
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
            QCOMPARE(field.edit.text(), kCue);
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
            QCOMPARE(field.edit.text(), kCue);
            QVERIFY(field.reported.isEmpty());
        }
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
