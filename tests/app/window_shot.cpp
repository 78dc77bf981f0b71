// Saves a picture of one window as the X server shows it, for the real window-system test to
// look at afterwards:
//   window_shot WINDOW_ID FILE.png
// Exits with 1 when the window cannot be grabbed or the picture not written, 2 on bad arguments.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) return 2;
    bool isNumber = false;
    const WId window = QString::fromLatin1(argv[1]).toULongLong(&isNumber, 0);
    if (!isNumber) return 2;
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(window);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[2]), "PNG")) return 1;
    return 0;
}
