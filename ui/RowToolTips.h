// The tool tip of a work-file row: its status, as the list always showed it, and above it the
// row's full path when the path column shows it cut (a long path, a narrow window).
#pragma once

#include <QStyledItemDelegate>

namespace varnok {

class RowToolTips final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The tip for the row of `index` as the cell described by `option` shows it; empty for
    // none.
    QString TipFor(const QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

}  // namespace varnok
