/*
 * Computes window corners from plain rectangles, the cascade starting from the centred corner.
 */
#include "ScreenPlacement.h"

#include <algorithm>

namespace varnok {

QPoint CentredTopLeft(const QRect& available, const QSize& frame) {
    QRect place(QPoint(0, 0), frame);
    place.moveCenter(available.center());
    return QPoint(std::max(place.left(), available.left()), std::max(place.top(), available.top()));
}

QPoint CascadedTopLeft(const QRect& available, const QSize& frame, int slot, int step) {
    const QPoint centred = CentredTopLeft(available, frame);
    if (step <= 0 || slot <= 0) return centred;
    // How many steps fit between the centred frame and the bottom-right edge.
    const QRect place(centred, frame);
    const int room =
        std::min(available.right() - place.right(), available.bottom() - place.bottom());
    // The centre counts as a place too: with room 100 and step 30 there are 100 / 30 + 1 = 4
    // places, so slot 5 takes place 1, offset 30. No room leaves one place.
    const int places = std::max(room, 0) / step + 1;
    const int offset = (slot % places) * step;
    return centred + QPoint(offset, offset);
}

}  // namespace varnok
