// The program's own pictures, drawn in code so they stay sharp at every screen scale: the five
// row images of the work-file list, the two sort arrows of its header, and the program's icon
// (ui/icons/varnok.svg).
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace varnok {

// Row images, by the index a row stores.
enum RowImage : int {
    IMG_NEW = 0,           // blank white square: the row was just added
    IMG_SCRAMBLED = 1,     // the initial "V", bold blue on white: scrambled in place, or checked
    IMG_DONE = 2,          // blue ball: restored in place, or written to a new file
    IMG_FAILED = 3,        // red diagonal cross: the job failed
    IMG_UNRECOGNISED = 4,  // magenta question mark: a check found no scrambled file
};
inline constexpr int kRowImageCount = 5;
inline constexpr int kRowImageSize = 16;

// One row image, 16 x 16 device-independent pixels, drawn for a device pixel ratio (1, 2, ...).
// An index outside 0..4 gives a null pixmap.
QPixmap RowImagePixmap(int index, qreal devicePixelRatio);
// The same image as an icon holding the 1x and 2x drawings.
QIcon RowImageIcon(int index);

// The header's sort arrows, 15 x 15: a triangle 9 pixels wide at its base and 5 rows high,
// centred. Down marks ascending order, up descending.
enum class SortArrow { Down, Up };
inline constexpr int kSortArrowSize = 15;
// `triangle` is the 3-D shadow colour, `ground` the button face (transparent where the arrow
// is drawn over a face that is already there).
QPixmap SortArrowPixmap(SortArrow arrow, const QColor& triangle, const QColor& ground,
                        qreal devicePixelRatio);

// The program's icon, rendered from ui/icons/varnok.svg at the usual icon sizes.
QIcon ProgramIcon();
// The same drawing at one size (device-independent pixels) and device pixel ratio.
QPixmap ProgramIconPixmap(int size, qreal devicePixelRatio);

}  // namespace varnok
