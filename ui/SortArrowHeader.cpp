/*
 * Draws a column header whose sort arrow is painted by hand over the style's section. SetArrow
 * stores the section and direction and schedules a repaint; paintSection then reads both for each
 * section drawn. It sorts nothing itself.
 */
#include "SortArrowHeader.h"

#include <QPainter>

namespace varnok {

SortArrowHeader::SortArrowHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    // Qt's own indicator stays off, or a section could carry two arrows.
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setAccessibleName(QStringLiteral("작업 파일 열 머리글"));
}

void SortArrowHeader::SetArrow(int section, bool ascending) {
    m_nArrowSection = section;
    m_bArrowAscending = ascending;
    viewport()->update();
}

void SortArrowHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    if (logicalIndex != m_nArrowSection || rect.width() <= 0) return;
    // The 3-D shadow colour on the face the style has just drawn; the arrow sits at the
    // section's right end, where a heading's bitmap goes.
    const QPixmap arrow = SortArrowPixmap(m_bArrowAscending ? SortArrow::Down : SortArrow::Up,
                                          palette().color(QPalette::Dark), Qt::transparent,
                                          painter->device()->devicePixelRatioF());
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    // QRect::right() is the last pixel inside, hence the + 1: with right 99, margin 4 and an arrow
    // 8 wide, x is 88 and the arrow covers 88 to 95.
    const int x = rect.right() - margin - kSortArrowSize + 1;
    const int y = rect.top() + (rect.height() - kSortArrowSize) / 2;
    // A section too narrow for the whole arrow shows none.
    if (x < rect.left()) return;
    painter->save();
    painter->setClipRect(rect);
    painter->drawPixmap(x, y, arrow);
    painter->restore();
}

}  // namespace varnok
