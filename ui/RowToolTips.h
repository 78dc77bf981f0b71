// The tool tip of a work-file row: its status, as the list always showed it, and above it the
// row's full path when the path column shows it cut (a long path, a narrow window). From the
// keyboard, Shift+F1 shows the current row's path and status (RowPathAndStatus).
#pragma once

#include <QStyledItemDelegate>

namespace varnok {

// The row of `index` as Shift+F1 shows it: its full path, and below it its status when a job
// has given it one.
QString RowPathAndStatus(const QModelIndex& index);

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
