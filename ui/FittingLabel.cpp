/*
 * Measures the text anew at each paint. Text that fits is left to QLabel; wider text is drawn here
 * in a smaller copy of the font, so the label's own font never changes.
 */
#include "FittingLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace varnok {

qreal FittingLabel::DrawnPointSize() const {
    const QFont own = font();
    const qreal width = QFontMetricsF(own).horizontalAdvance(text());
    const qreal room = contentsRect().width();
    if (width <= room || width <= 0) return own.pointSizeF();
    // Advances grow nearly in proportion to the size; the loop takes off what rounding leaves.
    QFont smaller = own;
    // A first estimate by proportion: 9 points, 60 pixels wide in a room of 45, gives 6.75. The
    // loop then steps down by quarter points, and the result stops at 1 point even if the text is
    // still too wide.
    qreal size = own.pointSizeF() * room / width;
    for (; size > 1; size -= 0.25) {
        smaller.setPointSizeF(size);
        if (QFontMetricsF(smaller).horizontalAdvance(text()) <= room) break;
    }
    return std::max<qreal>(size, 1);
}

void FittingLabel::paintEvent(QPaintEvent* event) {
    const qreal size = DrawnPointSize();
    // An exact comparison works because DrawnPointSize returns the font's own size untouched when
    // the text fits.
    if (size == font().pointSizeF()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QFont smaller = font();
    smaller.setPointSizeF(size);
    painter.setFont(smaller);
    style()->drawItemText(&painter, contentsRect(),
                          QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), text(), foregroundRole());
}

}  // namespace varnok
