// The program's own drawings: the row images, the sort arrows and the icon, at 1x and 2x.
// Each drawing is also written as a PNG under the build tree's artwork/ folder for a look.
#include "Artwork.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace varnok;

namespace {

QImage ImageOf(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The device pixel at device-independent coordinates.
QColor PixelAt(const QImage& image, qreal x, qreal y, qreal dpr) {
    return QColor::fromRgba(image.pixel(int(x * dpr), int(y * dpr)));
}

bool IsReddish(const QColor& c) { return c.alpha() > 200 && c.red() > 150 && c.green() < 80; }
bool IsBluish(const QColor& c) { return c.alpha() > 200 && c.blue() > 120 && c.red() < 100; }
bool IsMagenta(const QColor& c) {
    return c.alpha() > 200 && c.red() > 150 && c.blue() > 120 && c.green() < 80;
}
bool IsWhite(const QColor& c) { return c.alpha() == 255 && c.lightness() == 255; }

void Save(const QPixmap& pixmap, const QString& name) {
    const QString folder = QStringLiteral(VARNOK_ARTWORK_DIR);
    QDir().mkpath(folder);
    // Scaled up 8 times without smoothing as well, so single pixels can be judged by eye.
    pixmap.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    const QImage image = pixmap.toImage();
    image.scaled(image.size() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .save(folder + QLatin1Char('/') + name + QStringLiteral("-zoom.png"));
}

}  // namespace

class ArtworkTest : public QObject {
    Q_OBJECT
private slots:
    void rowImagesShowTheirMeaning_data() {
        QTest::addColumn<qreal>("dpr");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }
    void rowImagesShowTheirMeaning() {
        QFETCH(qreal, dpr);
        QStringList names{"new", "scrambled", "done", "failed", "unrecognised"};
        QImage images[kRowImageCount];
        for (int i = 0; i < kRowImageCount; ++i) {
            const QPixmap pixmap = RowImagePixmap(i, dpr);
            QCOMPARE(pixmap.size(), QSize(16, 16) * dpr);
            QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(16, 16));
            images[i] = ImageOf(pixmap);
            Save(pixmap, QStringLiteral("row-%1-%2x").arg(names[i]).arg(dpr));
        }
        // Blank white square: white inside a frame, nothing else.
        QVERIFY(IsWhite(PixelAt(images[IMG_NEW], 8, 8, dpr)));
        QVERIFY(IsWhite(PixelAt(images[IMG_NEW], 3, 12, dpr)));
        QVERIFY(PixelAt(images[IMG_NEW], 1, 8, dpr).lightness() < 200);
        // The initial: blue strokes at the V's arms and point, white between them.
        QVERIFY(IsBluish(PixelAt(images[IMG_SCRAMBLED], 4.5, 4, dpr)));
        QVERIFY(IsBluish(PixelAt(images[IMG_SCRAMBLED], 11.5, 4, dpr)));
        QVERIFY(IsBluish(PixelAt(images[IMG_SCRAMBLED], 7.5, 11, dpr)));
        QVERIFY(IsWhite(PixelAt(images[IMG_SCRAMBLED], 7.5, 3.5, dpr)));
        // Blue ball: blue in the middle, transparent in the corners.
        QVERIFY(IsBluish(PixelAt(images[IMG_DONE], 8, 9, dpr)));
        QCOMPARE(PixelAt(images[IMG_DONE], 0, 0, dpr).alpha(), 0);
        // Red cross: red on both diagonals, transparent between the arms.
        QVERIFY(IsReddish(PixelAt(images[IMG_FAILED], 4, 4, dpr)));
        QVERIFY(IsReddish(PixelAt(images[IMG_FAILED], 11, 4, dpr)));
        QVERIFY(IsReddish(PixelAt(images[IMG_FAILED], 7.5, 7.5, dpr)));
        QCOMPARE(PixelAt(images[IMG_FAILED], 7.5, 2, dpr).alpha(), 0);
        // Magenta question mark: the dot and the hook, open in the hook's middle.
        QVERIFY(IsMagenta(PixelAt(images[IMG_UNRECOGNISED], 8, 13.5, dpr)));
        QVERIFY(IsMagenta(PixelAt(images[IMG_UNRECOGNISED], 11.5, 5, dpr)));
        QCOMPARE(PixelAt(images[IMG_UNRECOGNISED], 8, 5.5, dpr).alpha(), 0);
        // Out of range: no picture.
        QVERIFY(RowImagePixmap(kRowImageCount, dpr).isNull());
        QVERIFY(RowImagePixmap(-1, dpr).isNull());
    }

    // At 1x the arrows are the bitmaps' exact rows: 9, 7, 5, 3, 1 pixels wide, centred, down
    // widest at the top, up widest at the bottom.
    void sortArrowsAtOneX_data() {
        QTest::addColumn<bool>("down");
        QTest::newRow("down, ascending") << true;
        QTest::newRow("up, descending") << false;
    }
    void sortArrowsAtOneX() {
        QFETCH(bool, down);
        const QColor shadow(128, 128, 128), face(192, 192, 192);
        const QPixmap pixmap =
            SortArrowPixmap(down ? SortArrow::Down : SortArrow::Up, shadow, face, 1.0);
        Save(pixmap, down ? QStringLiteral("arrow-down-1x") : QStringLiteral("arrow-up-1x"));
        const QImage image = ImageOf(pixmap);
        QCOMPARE(image.size(), QSize(15, 15));
        for (int y = 0; y < 15; ++y) {
            const int step = down ? y - 5 : 9 - y;
            const int width = (step >= 0 && step < 5) ? 9 - 2 * step : 0;
            for (int x = 0; x < 15; ++x) {
                const bool inside = width > 0 && x >= 7 - width / 2 && x <= 7 + width / 2;
                QCOMPARE(QColor(image.pixel(x, y)), inside ? shadow : face);
            }
        }
    }

    void sortArrowsAtTwoX() {
        for (bool down : {true, false}) {
            const QPixmap pixmap = SortArrowPixmap(down ? SortArrow::Down : SortArrow::Up,
                                                   QColor(128, 128, 128), Qt::transparent, 2.0);
            Save(pixmap, down ? QStringLiteral("arrow-down-2x") : QStringLiteral("arrow-up-2x"));
            const QImage image = ImageOf(pixmap);
            QCOMPARE(image.size(), QSize(30, 30));
            // Solid near the base's middle, clear outside the triangle's rows.
            const qreal baseRow = down ? 5.2 : 9.7;
            QVERIFY(PixelAt(image, 7.5, baseRow, 2).alpha() > 200);
            QCOMPARE(PixelAt(image, 7.5, down ? 11 : 3.5, 2).alpha(), 0);
            QCOMPARE(PixelAt(image, 1, 7, 2).alpha(), 0);
        }
    }

    void programIconRendersFromItsDrawing() {
        for (int size : {16, 32, 48}) {
            for (qreal dpr : {1.0, 2.0}) {
                const QPixmap pixmap = ProgramIconPixmap(size, dpr);
                Save(pixmap, QStringLiteral("icon-%1-%2x").arg(size).arg(dpr));
                const QImage image = ImageOf(pixmap);
                QCOMPARE(image.size(), QSize(size, size) * dpr);
                // The blue face, the white initial in the middle, the corners clear.
                QVERIFY(IsBluish(PixelAt(image, size * 0.2, size * 0.5, dpr)));
                QVERIFY(IsWhite(PixelAt(image, size * 0.5, size * 0.62, dpr)) ||
                        PixelAt(image, size * 0.5, size * 0.62, dpr).lightness() > 230);
                QCOMPARE(PixelAt(image, 0, 0, dpr).alpha(), 0);
            }
        }
        const QIcon icon = ProgramIcon();
        QVERIFY(!icon.isNull());
        QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
        QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
    }
};

QTEST_MAIN(ArtworkTest)
#include "artwork_test.moc"
