// Writes PNG pictures of the windows to build/screenshots/ for a person to look at: the main
// window empty and with rows of every outcome and a tool tip, the help window, the progress
// window, the context menus of the list and the folder field, and the file and folder dialogs
// that Ctrl+O and Ctrl+Shift+O open (Qt's own, as a desktop without dialogs of its own shows
// them). Run once at the normal scale and once with QT_SCALE_FACTOR=2 (names end in "@2x").
// The checks here are what a picture must hold: the window's size, no blank image.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>
#include <QtTest>

#include "AppTestSupport.h"
#include "Artwork.h"
#include "CHelpDlg.h"
#include "CMiniDlg.h"
#include "CMyListCtrl.h"
#include "CVarnokDlg.h"
#include "ConfirmPasswordDlg.h"
#include "FileDialogAnswer.h"
#include "QtTranslations.h"
#include "TestFiles.h"
#include "WorkFileModel.h"
#include "work/JobRecords.h"
#include "work/Messages.h"

using namespace varnok;
using namespace varnok::test;

namespace {

QString Suffix() {
    return qEnvironmentVariableIntValue("QT_SCALE_FACTOR") == 2 ? QStringLiteral("@2x") : QString();
}

QString Save(const QImage& image, const QString& name) {
    QDir().mkpath(QStringLiteral(VARNOK_SCREENSHOT_DIR));
    const QString path =
        QStringLiteral(VARNOK_SCREENSHOT_DIR "/") + name + Suffix() + QStringLiteral(".png");
    image.save(path);
    return path;
}

// Whether the picture shows more than one colour (a window that drew nothing does not).
bool HasContent(const QImage& image) {
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            if (image.pixel(x, y) != first) return true;
        }
    }
    return false;
}

QImage Grab(QWidget* widget) { return widget->grab().toImage(); }

QString Text(const char16_t* text) { return QString::fromStdU16String(text); }

}  // namespace

class ScreenshotsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt's own texts (menus, dialogs) as the program shows them.
    void initTestCase() { QVERIFY(InstallQtKoreanTranslations()); }

    void mainWindowEmpty() {
        RecordingBoxes boxes;
        CVarnokDlg dialog(boxes);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QImage image = Grab(&dialog);
        Save(image, QStringLiteral("main-empty"));
        QVERIFY(HasContent(image));
        QCOMPARE(image.size(), dialog.size() * dialog.devicePixelRatio());
    }

    void mainWindowWithEveryOutcome() {
        TempDir dir;
        const QStringList names = {
            QStringLiteral("holiday-2019.mp4"), QStringLiteral("notes.txt"),
            QStringLiteral("backup.tar"),       QStringLiteral("disk.img"),
            QStringLiteral("movie.mkv.vnv"),    QStringLiteral("새 폴더 사진.zip")};
        for (const QString& name : names) WriteFile(dir / name.toStdString(), Bytes(16, 1));

        RecordingBoxes boxes;
        CVarnokDlg dialog(boxes);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        CMyListCtrl* list = dialog.List();
        for (const QString& name : names) {
            QVERIFY(list->AddFile(QString::fromStdString(dir / name.toStdString())));
        }
        const QString scrambled = Text(msg::kScrambleDone) + QStringLiteral("방법3)");
        list->SetCell(0, COL_PATH, list->CellText(0, COL_PATH) + QStringLiteral(".vnv"), -1);
        list->SetCell(0, COL_PATH, std::nullopt, IMG_SCRAMBLED);
        list->SetCell(0, COL_STATUS, scrambled, -1);
        list->SetCell(0, COL_RESULT, QStringLiteral("1"), -1);
        list->SetCell(1, COL_STATUS, Text(msg::kWorkFileTooSmall), -1);
        list->SetCell(1, COL_RESULT, QStringLiteral("-1"), -1);
        list->SetCell(1, COL_PATH, std::nullopt, IMG_FAILED);
        list->SetCell(2, COL_PATH, std::nullopt, IMG_DONE);
        list->SetCell(2, COL_STATUS, CMyListCtrl::MakeSuccessText(QString()), -1);
        list->SetCell(2, COL_RESULT, QStringLiteral("1"), -1);
        list->SetCell(3, COL_STATUS, Text(msg::kNotScrambled), -1);
        list->SetCell(3, COL_RESULT, QStringLiteral("-1"), -1);
        list->SetCell(3, COL_PATH, std::nullopt, IMG_UNRECOGNISED);
        list->SetCell(4, COL_PATH, list->CellText(4, COL_PATH).chopped(4), -1);
        list->SetCell(4, COL_PATH, std::nullopt, IMG_DONE);
        list->SetCell(4, COL_STATUS, Text(msg::kRestoreDone), -1);
        list->SetCell(4, COL_RESULT, QStringLiteral("1"), -1);
        dialog.findChild<QLabel*>(QStringLiteral("counter"))->setText(QStringLiteral("5 / 6"));
        dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"))->setValue(64);
        dialog.findChild<QRadioButton*>(QStringLiteral("checkRadio"))->setChecked(true);

        // The tool tip of the failed row, as hovering shows it.
        const QRect cell = list->visualRect(list->model()->index(1, COL_PATH));
        const QPoint at = cell.center();
        QHelpEvent hover(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &hover);
        QWidget* tip = nullptr;
        QTRY_VERIFY((tip = [] {
                        for (QWidget* w : QApplication::topLevelWidgets()) {
                            if (w->inherits("QTipLabel") && w->isVisible()) return w;
                        }
                        return static_cast<QWidget*>(nullptr);
                    }()) != nullptr);
        QCOMPARE(QToolTip::text(), Text(msg::kWorkFileTooSmall));

        QImage image = Grab(&dialog);
        {
            QPainter painter(&image);
            painter.scale(1.0 / image.devicePixelRatio(), 1.0 / image.devicePixelRatio());
            painter.scale(image.devicePixelRatio(), image.devicePixelRatio());
            const QPoint offset = tip->mapToGlobal(QPoint(0, 0)) - dialog.mapToGlobal(QPoint(0, 0));
            painter.drawPixmap(offset, tip->grab());
        }
        Save(image, QStringLiteral("main-rows"));
        QVERIFY(HasContent(image));
        QToolTip::hideText();
    }

    // A larger window with a long path cut in the list (its tool tip shows the whole path) and
    // the counter of a 9,999-file batch.
    void mainWindowResized() {
        TempDir dir;
        const std::string longName =
            "2019-summer-holiday-with-the-whole-family-at-the-seaside-and-in-the-mountains-"
            "full-length-recording-from-both-cameras-joined-and-cut-for-the-grandparents.mp4";
        WriteFile(dir / longName, Bytes(16, 1));
        WriteFile(dir / "short.bin", Bytes(16, 1));
        RecordingBoxes boxes;
        CVarnokDlg dialog(boxes);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.resize(dialog.size() * 5 / 4);
        CMyListCtrl* list = dialog.List();
        QVERIFY(list->AddFile(QString::fromStdString(dir / "short.bin")));
        QVERIFY(list->AddFile(QString::fromStdString(dir / longName)));
        list->SetCell(1, COL_STATUS, Text(msg::kNotScrambled), -1);
        list->SetCell(1, COL_RESULT, QStringLiteral("-1"), -1);
        list->SetCell(1, COL_PATH, std::nullopt, IMG_FAILED);
        dialog.findChild<QLabel*>(QStringLiteral("counter"))
            ->setText(QStringLiteral("9999 / 9999"));
        dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"))->setValue(100);

        const QRect cell = list->visualRect(list->model()->index(1, COL_PATH));
        const QPoint at = cell.center();
        QHelpEvent hover(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &hover);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString::fromStdString(dir / longName) + QLatin1Char('\n') +
                                       Text(msg::kNotScrambled));
        QWidget* tip = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
        }
        QVERIFY(tip);
        QImage image = Grab(&dialog);
        {
            QPainter painter(&image);
            const QPoint offset = tip->mapToGlobal(QPoint(0, 0)) - dialog.mapToGlobal(QPoint(0, 0));
            painter.drawPixmap(offset, tip->grab());
        }
        Save(image, QStringLiteral("main-resized"));
        QVERIFY(HasContent(image));
        QToolTip::hideText();
    }

    // The menus Shift+F10 opens on the list (with a row current) and on the folder field.
    void contextMenus_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        // clang-format off
        QTest::newRow("list") << "fileList" << "list-menu";
        QTest::newRow("folder field") << "outputFolderField" << "folder-field-menu";
        // clang-format on
    }
    void contextMenus() {
        QFETCH(QString, control);
        QFETCH(QString, name);
        TempDir dir;
        WriteFile(dir / "holiday-2019.mp4", Bytes(16, 1));
        RecordingBoxes boxes;
        CVarnokDlg window(boxes);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(window.List()->AddFile(QString::fromStdString(dir / "holiday-2019.mp4")));
        auto* widget = window.findChild<QWidget*>(control);
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_F10, Qt::ShiftModifier);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
        const QImage image = Grab(menu);
        menu->close();
        Save(image, name);
        QVERIFY(HasContent(image));
    }

    // The dialogs open in a folder of files with two of them chosen, or in a folder of
    // folders; the picture is taken once the folder's entries are listed.
    void fileAndFolderDialogs_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("entries");  // what the dialog lists of the folder
        QTest::addColumn<QString>("chosen");
        QTest::newRow("files") << int(Qt::ControlModifier) << "file-dialog" << 6
                               << "\"holiday-2019.mp4\" \"새 폴더 사진.zip\"";
        QTest::newRow("folder") << int(Qt::ControlModifier | Qt::ShiftModifier) << "folder-dialog"
                                << 2 << "출력";
    }
    void fileAndFolderDialogs() {
        QFETCH(int, modifiers);
        QFETCH(QString, name);
        QFETCH(int, entries);
        QFETCH(QString, chosen);
        TempDir dir;
        for (const char* file : {"holiday-2019.mp4", "notes.txt", "새 폴더 사진.zip", "disk.img"}) {
            WriteFile(dir / file, Bytes(16, 1));
        }
        for (const char* folder : {"출력", "backup"}) {
            QVERIFY(QDir().mkdir(QString::fromStdString(dir / folder)));
        }
        const QString folder = QString::fromStdString(dir.path());

        RecordingBoxes boxes;
        CVarnokDlg window(boxes);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QImage image;
        QSize shownSize;
        uitest::FileDialogAnswer answer([&](QFileDialog& dialog) {
            dialog.setDirectory(folder);
            auto* model = dialog.findChild<QFileSystemModel*>();
            // The folder is read on a thread of the dialog's own and sorted after: folders first,
            // by name.
            const bool listed = QTest::qWaitFor([&] {
                if (model == nullptr) return false;
                const QModelIndex root = model->index(folder);
                return model->rowCount(root) == entries &&
                       model->index(0, 0, root).data().toString() == QStringLiteral("backup");
            });
            dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(chosen);
            if (listed) image = Grab(&dialog);
            shownSize = dialog.size() * dialog.devicePixelRatio();
            dialog.reject();
        });
        QTest::keyClick(&window, Qt::Key_O, Qt::KeyboardModifiers(modifiers));
        QVERIFY(answer.Seen().seen);
        QVERIFY(!image.isNull());
        Save(image, name);
        QVERIFY(HasContent(image));
        QCOMPARE(image.size(), shownSize);
    }

    void helpWindow() {
        CHelpDlg help;
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        const QImage image = Grab(&help);
        Save(image, QStringLiteral("help"));
        QVERIFY(HasContent(image));
    }

    // The second asking of a scramble's password, with a few characters typed.
    void confirmPasswordDialog() {
        ConfirmPasswordDlg confirm(63);
        confirm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&confirm));
        QTest::keyClicks(confirm.Field(), QStringLiteral("secret"));
        const QImage image = Grab(&confirm);
        Save(image, QStringLiteral("confirm-password"));
        QVERIFY(HasContent(image));
    }

    void progressWindow() {
        RecordingBoxes boxes;
        CMiniDlg mini("/nonexistent", kScramble, boxes);
        auto* bar = mini.findChild<QProgressBar*>(QStringLiteral("progressBar"));
        bar->setRange(0, 100);
        bar->setValue(40);
        const QImage image = Grab(&mini);  // never shown: no job runs
        Save(image, QStringLiteral("progress"));
        QVERIFY(HasContent(image));
    }
};

QTEST_MAIN(ScreenshotsTest)
#include "screenshots_test.moc"
