/*
 * Paints each picture at run time into a transparent pixmap from BlankPixmap, which carries its
 * device pixel ratio, so the drawing helpers use the same logical coordinates at every scale.
 * RowImagePixmap picks one helper by index; RowImageIcon and ProgramIcon gather several pixmaps
 * into an icon. The helpers leave pen, brush and render hints changed, so each picture gets a
 * fresh painter. Nothing is cached: each call draws again.
 */
#include "Artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgRenderer>

namespace varnok {
namespace {

// A transparent pixmap of `size` device-independent pixels for a device pixel ratio, with a
// painter in device-independent coordinates.
QPixmap BlankPixmap(int size, qreal devicePixelRatio) {
    // Rounded to whole device pixels: 15 at ratio 1.5 is 22.5 and becomes 23.
    const int device = qRound(size * devicePixelRatio);
    QPixmap pixmap(device, device);
    // Set before a painter opens on the pixmap, because the painter takes its scale from it.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The white square with a grey frame that IMG_NEW is and IMG_SCRAMBLED stands on. The frame
// runs along whole device pixels at every scale.
void DrawWhiteSquare(QPainter& painter, qreal devicePixelRatio) {
    // One device pixel in logical units. At ratio 2 it is 0.5, so the white square starts at 1.5
    // with side 13 and leaves a thin grey rim uncovered.
    const qreal line = 1.0 / devicePixelRatio;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x80, 0x80, 0x80));
    painter.drawRect(QRectF(1, 1, 14, 14));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(1 + line, 1 + line, 14 - 2 * line, 14 - 2 * line));
}

void DrawInitial(QPainter& painter, qreal devicePixelRatio) {
    DrawWhiteSquare(painter, devicePixelRatio);
    // A bold V from straight edges, so it needs no font and sits on the pixel grid.
    QPainterPath v;
    v.moveTo(3, 3);
    v.lineTo(6, 3);
    v.lineTo(8, 9);
    v.lineTo(10, 3);
    v.lineTo(13, 3);
    v.lineTo(9, 13);
    v.lineTo(7, 13);
    v.closeSubpath();
    // Turned on only after the square is drawn, so the square is painted without smoothing.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x10, 0x3c, 0xc8));
    painter.drawPath(v);
}

void DrawBall(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred up and left of the ball's middle at (8, 8), so the light spot sits there and the
    // opposite rim is darkest.
    QRadialGradient shade(QPointF(6, 5.5), 9, QPointF(5.5, 5));
    shade.setColorAt(0.0, QColor(0xc8, 0xe0, 0xff));
    shade.setColorAt(0.35, QColor(0x3a, 0x7c, 0xf0));
    shade.setColorAt(1.0, QColor(0x0a, 0x2a, 0x90));
    painter.setPen(QPen(QColor(0x0a, 0x28, 0x80), 0.8));
    painter.setBrush(shade);
    // Radius 6.1 plus half the 0.8 pen gives 6.5, so the ball spans 1.5 to 14.5.
    painter.drawEllipse(QPointF(8, 8), 6.1, 6.1);
}

void DrawCross(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0xd8, 0x14, 0x14), 3.0, Qt::SolidLine, Qt::SquareCap);
    painter.setPen(pen);
    // The square caps carry each stroke 1.5 beyond its end points, so the cross reaches from about
    // 1.4 to 14.6 and is not clipped.
    painter.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    painter.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

void DrawQuestionMark(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor magenta(0xd0, 0x10, 0xb8);
    QPainterPath hook;
    hook.moveTo(4.4, 5.6);
    hook.cubicTo(4.4, 3.2, 6.0, 1.9, 8.0, 1.9);
    hook.cubicTo(10.2, 1.9, 11.7, 3.3, 11.7, 5.2);
    hook.cubicTo(11.7, 6.9, 10.6, 7.7, 9.5, 8.4);
    hook.cubicTo(8.5, 9.1, 8.0, 9.6, 8.0, 11.0);
    painter.setPen(QPen(magenta, 2.4, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    // Qt fills an open path as if it were closed, so a brush here would blot out the bowl of the
    // hook.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(hook);
    painter.setPen(Qt::NoPen);
    painter.setBrush(magenta);
    painter.drawEllipse(QPointF(8.0, 13.6), 1.5, 1.5);
}

}  // namespace

QPixmap RowImagePixmap(int index, qreal devicePixelRatio) {
    if (index < 0 || index >= kRowImageCount) return {};
    QPixmap pixmap = BlankPixmap(kRowImageSize, devicePixelRatio);
    QPainter painter(&pixmap);
    // There is no default: a new row image needs a case here and a higher kRowImageCount, or it
    // comes out transparent or null.
    switch (index) {
        case IMG_NEW: DrawWhiteSquare(painter, devicePixelRatio); break;
        case IMG_SCRAMBLED: DrawInitial(painter, devicePixelRatio); break;
        case IMG_DONE: DrawBall(painter); break;
        case IMG_FAILED: DrawCross(painter); break;
        case IMG_UNRECOGNISED: DrawQuestionMark(painter); break;
    }
    return pixmap;
}

QIcon RowImageIcon(int index) {
    QIcon icon;
    if (index < 0 || index >= kRowImageCount) return icon;
    icon.addPixmap(RowImagePixmap(index, 1.0));
    icon.addPixmap(RowImagePixmap(index, 2.0));
    return icon;
}

QPixmap SortArrowPixmap(SortArrow arrow, const QColor& triangle, const QColor& ground,
                        qreal devicePixelRatio) {
    QPixmap pixmap = BlankPixmap(kSortArrowSize, devicePixelRatio);
    pixmap.fill(ground);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(triangle);
    // Base 9 pixels wide at columns 3..11, 5 rows high at rows 5..9.
    const bool down = arrow == SortArrow::Down;
    if (devicePixelRatio == 1.0) {
        // Whole pixel rows, as the bitmap is: 9, 7, 5, 3, 1 wide.
        for (int step = 0; step < 5; ++step) {
            // Both directions start at the base: down goes from row 5, 9 wide, to row 9, 1 wide at
            // column 7; up runs from row 9 back to row 5.
            const int row = down ? 5 + step : 9 - step;
            painter.drawRect(QRect(3 + step, row, 9 - 2 * step, 1));
        }
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        // These are edges, not pixel indexes: x from 3 to 12 covers columns 3..11, and y from 5 to
        // 10 covers rows 5..9.
        const QPolygonF shape = down
                                    ? QPolygonF({QPointF(3, 5), QPointF(12, 5), QPointF(7.5, 10)})
                                    : QPolygonF({QPointF(3, 10), QPointF(12, 10), QPointF(7.5, 5)});
        painter.drawPolygon(shape);
    }
    return pixmap;
}

QPixmap ProgramIconPixmap(int size, qreal devicePixelRatio) {
    QPixmap pixmap = BlankPixmap(size, devicePixelRatio);
    QSvgRenderer renderer(QStringLiteral(":/icons/varnok.svg"));
    QPainter painter(&pixmap);
    // The target is in logical units: size 32 at ratio 2 fills 64 device pixels.
    renderer.render(&painter, QRectF(0, 0, size, size));
    return pixmap;
}

QIcon ProgramIcon() {
    QIcon icon;
    // Each size is rendered from the SVG rather than scaled from another, at the cost of loading
    // it eight times per call.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addPixmap(ProgramIconPixmap(size, 1.0));
    }
    return icon;
}

}  // namespace varnok
