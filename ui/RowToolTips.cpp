/*
 * Builds row texts from the model's cells and shows them as tool tips. For a tool-tip event,
 * helpEvent asks TipFor for the text, which measures the path against the room the style leaves it
 * and adds the path only when it does not fit. Other help events go to the base delegate.
 */
#include "RowToolTips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

#include "WorkFileModel.h"

namespace varnok {

QString RowPathAndStatus(const QModelIndex& index) {
    if (!index.isValid()) return {};
    const QString path = index.siblingAtColumn(COL_PATH).data(Qt::DisplayRole).toString();
    const QString status = index.siblingAtColumn(COL_STATUS).data(Qt::DisplayRole).toString();
    return status.isEmpty() ? path : path + QLatin1Char('\n') + status;
}

QString RowToolTips::TipFor(const QAbstractItemView* view, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    if (!index.isValid()) return {};
    const QString status = index.data(Qt::ToolTipRole).toString();
    const QModelIndex pathIndex = index.siblingAtColumn(COL_PATH);
    const QString path = pathIndex.data(Qt::DisplayRole).toString();

    // The path cell laid out as the view draws it: the room its text gets beside the image,
    // less the margins the style keeps on both sides of an item's text.
    QStyleOptionViewItem cell = option;
    cell.rect = view->visualRect(pathIndex);
    // The hovered cell may be in another column, so the option is refilled with the path cell's
    // own text and icon before the style measures it.
    initStyleOption(&cell, pathIndex);
    const QStyle* style = view->style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view);
    // With a metric of 2 this is 2 * (2 + 1) = 6: a text rectangle 200 wide leaves 194, and a path
    // 195 wide counts as cut.
    const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, &cell, view) + 1);
    const bool cut = cell.fontMetrics.horizontalAdvance(path) > textRect.width() - margins;

    if (!cut) return status;
    return status.isEmpty() ? path : path + QLatin1Char('\n') + status;
}

bool RowToolTips::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                            const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QString tip = TipFor(view, option, index);
    if (tip.isEmpty()) {
        // Hides a tip still open from another cell.
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    return true;
}

}  // namespace varnok
