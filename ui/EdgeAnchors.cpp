/*
 * Lays out controls from rectangles recorded once by Add. Fit computes each place from the
 * recorded rectangle and not from the present geometry, so repeated resizing adds up no rounding
 * errors. Add must therefore run while the widget still stands at its template place, and the
 * widgets must outlive the calls to Fit.
 */
#include "EdgeAnchors.h"

#include <QWidget>
#include <algorithm>

namespace varnok {

void EdgeAnchors::Add(QWidget* widget, Horizontal horizontal, Vertical vertical) {
    m_controls.push_back({widget, widget->geometry(), horizontal, vertical});
}

void EdgeAnchors::Fit(QSize size) const {
    for (const Anchored& control : m_controls) {
        control.widget->setGeometry(
            PlaceFor(control.templateRect, control.horizontal, control.vertical, size));
    }
}

QRect EdgeAnchors::PlaceFor(const QRect& templateRect, Horizontal horizontal, Vertical vertical,
                            QSize size) const {
    const int dx = size.width() - m_templateSize.width();
    const int dy = size.height() - m_templateSize.height();
    QRect place = templateRect;
    switch (horizontal) {
        case Horizontal::Left: break;
        case Horizontal::Right: place.moveLeft(templateRect.x() + dx); break;
        case Horizontal::Centre: place.moveLeft(templateRect.x() + dx / 2); break;
        case Horizontal::Stretch: place.setWidth(std::max(0, templateRect.width() + dx)); break;
    }
    switch (vertical) {
        case Vertical::Top: break;
        case Vertical::Bottom: place.moveTop(templateRect.y() + dy); break;
        case Vertical::Stretch: place.setHeight(std::max(0, templateRect.height() + dy)); break;
    }
    return place;
}

QSize MinimumClientSize(QSize templateSize, QSize shrinkable, QSize room) {
    const auto fit = [](int wanted, int canGiveUp, int available) {
        // The bounds must be in order, so canGiveUp may not be negative. With 400 wanted and 100
        // to give up, room for 900 gives 400, 350 gives 350, and 250 gives 300.
        return std::clamp(available, wanted - canGiveUp, wanted);
    };
    return {fit(templateSize.width(), shrinkable.width(), room.width()),
            fit(templateSize.height(), shrinkable.height(), room.height())};
}

}  // namespace varnok
