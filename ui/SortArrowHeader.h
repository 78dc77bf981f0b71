// The work-file list's column header: clickable sections, headings on the left, and our own
// sort arrow on the right side of the one section last sorted by.
#pragma once

#include <QHeaderView>

#include "Artwork.h"

namespace varnok {

class SortArrowHeader final : public QHeaderView {
    Q_OBJECT
public:
    explicit SortArrowHeader(QWidget* parent = nullptr);

    // Puts the arrow on `section` (down for ascending, up for descending) and takes it off
    // every other section. -1 shows no arrow.
    void SetArrow(int section, bool ascending);
    int ArrowSection() const { return m_nArrowSection; }
    bool ArrowAscending() const { return m_bArrowAscending; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int m_nArrowSection = -1;
    bool m_bArrowAscending = false;
};

}  // namespace varnok
