// Where a window goes on the screen, as the top-left corner of its frame (title bar and borders
// included, or the window itself when it has none).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace varnok {

// Centred in `available` (the screen less its panels), and never beyond its top or left edge:
// a frame taller or wider than the room starts at the room's top-left corner.
QPoint CentredTopLeft(const QRect& available, const QSize& frame);

// Centred, then moved `slot` steps of `step` pixels down and to the right. Slots that would
// leave `available` start again from the centre, so every window stays on the screen.
QPoint CascadedTopLeft(const QRect& available, const QSize& frame, int slot, int step);

}  // namespace varnok
