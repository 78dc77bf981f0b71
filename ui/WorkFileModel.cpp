/*
 * Keeps the work-file rows in a vector and serves them to Qt views as a table. A hash beside the
 * vector counts the rows holding each path, so code that adds, renames or removes rows must update
 * both; AppendNew relies on it to turn duplicates away. Changes are announced through Qt's
 * matching insert, remove, reset, layout or data signals, which keep views and persistent indexes
 * in step. Row numbers are plain positions, so one taken before a sort or removal may afterwards
 * name another row.
 */
#include "WorkFileModel.h"

#include <QIcon>
#include <QItemSelectionModel>
#include <algorithm>
#include <numeric>

#include "Artwork.h"

namespace varnok {
namespace {

const QString kNotProcessed = QStringLiteral("0");
const QString kSucceeded = QStringLiteral("1");

// The icons are built once, on the first call. An image number out of range gives an empty icon
// instead of reading past the vector.
const QIcon& IconOf(int image) {
    static const std::vector<QIcon> icons = [] {
        std::vector<QIcon> all;
        for (int i = 0; i < kRowImageCount; ++i) all.push_back(RowImageIcon(i));
        return all;
    }();
    static const QIcon none;
    return image >= 0 && image < kRowImageCount ? icons[image] : none;
}

}  // namespace

// The order is by raw code unit, not by code point or locale: U+1F600 begins with the unit 0xD83D
// and so sorts before U+FF01.
int CompareCodeUnits(const QString& a, const QString& b) {
    const char16_t* x = reinterpret_cast<const char16_t*>(a.utf16());
    const char16_t* y = reinterpret_cast<const char16_t*>(b.utf16());
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

WorkFileModel::WorkFileModel(QObject* parent) : QAbstractTableModel(parent) {}

int WorkFileModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int WorkFileModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kListColumnCount;
}

QVariant WorkFileModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Row& row = m_rows[index.row()];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // The flag is the program's own record of the outcome: neither shown nor spoken (a
            // screen reader would read out 0, 1 or -1); the status says the same in words.
            if (index.column() == COL_RESULT) return QString();
            return Text(index.row(), index.column());
        case Qt::AccessibleDescriptionRole:
            // A screen reader hears a row as its path, described by its result text.
            if (index.column() == COL_PATH) return row.status;
            return {};
        case Qt::DecorationRole:
            if (index.column() == COL_PATH) return IconOf(row.image);
            return {};
        case Qt::ToolTipRole:
            // The status over every cell of the row; nothing while it is empty.
            if (row.status.isEmpty()) return {};
            return row.status;
        default: return {};
    }
}

QVariant WorkFileModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) {
        return section == COL_PATH ? QStringLiteral("파일명") : QString();
    }
    if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

int WorkFileModel::AppendNew(const QStringList& paths) {
    QStringList fresh;
    fresh.reserve(paths.size());
    // Catches repeats within this call, since m_pathCounts learns the new paths only once their
    // rows are inserted.
    QHash<QString, int> taken;
    for (const QString& path : paths) {
        if (m_pathCounts.contains(path) || taken.contains(path)) continue;
        taken.insert(path, 1);
        fresh.push_back(path);
    }
    // Qt's insert range is inclusive, so zero rows cannot be announced. With 3 rows present and 2
    // fresh paths, the range below is 3 to 4.
    if (fresh.isEmpty()) return 0;
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(fresh.size()) - 1);
    m_rows.reserve(m_rows.size() + fresh.size());
    for (const QString& path : fresh) {
        m_rows.push_back(Row{path, QString(), kNotProcessed, IMG_NEW});
        m_pathCounts.insert(path, 1);
    }
    endInsertRows();
    return static_cast<int>(fresh.size());
}

QString WorkFileModel::Text(int row, int column) const {
    if (row < 0 || row >= rowCount()) return {};
    const Row& r = m_rows[row];
    switch (column) {
        case COL_PATH: return r.path;
        case COL_STATUS: return r.status;
        case COL_RESULT: return r.result;
        default: return {};
    }
}

int WorkFileModel::Image(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[row].image : -1;
}

// No text leaves the cell's text alone, and a negative image keeps the current one. A new path is
// not tested for duplicates, so two rows may come to hold the same path.
void WorkFileModel::SetCell(int row, int column, const std::optional<QString>& text, int image) {
    if (row < 0 || row >= rowCount()) return;
    Row& r = m_rows[row];
    if (text) {
        switch (column) {
            case COL_PATH:
                if (r.path != *text) {
                    // The old path has to be released before r.path is overwritten, because
                    // ForgetPath looks it up by its text.
                    ForgetPath(r.path);
                    r.path = *text;
                    ++m_pathCounts[r.path];
                }
                break;
            case COL_STATUS: r.status = *text; break;
            case COL_RESULT: r.result = *text; break;
            default: break;
        }
    }
    if (image >= 0) r.image = image;
    // The whole row is announced, as the status also feeds the tool tip of every cell and the path
    // cell's description.
    emit dataChanged(index(row, 0), index(row, kListColumnCount - 1));
}

void WorkFileModel::SortByColumn(int column, bool ascending) {
    if (column < 0 || column >= kListColumnCount || m_rows.size() < 2) return;
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Row numbers are sorted while the rows stay put, so Text() keeps reading the right cells.
    // Descending flips the comparison instead of reversing the result, which keeps equal rows in
    // their earlier order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = CompareCodeUnits(Text(a, column), Text(b, column));
        return ascending ? c < 0 : c > 0;
    });

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(order.size());
    // Inverts the permutation: order {2, 0, 1} means old row 2 comes first, so newRowOf becomes
    // {1, 2, 0}.
    for (size_t to = 0; to < order.size(); ++to) newRowOf[order[to]] = static_cast<int>(to);
    // Read only after layoutAboutToBeChanged, since selection models answer that signal by saving
    // their ranges as persistent indexes, which must be in this list to move.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) {
        after.push_back(index(newRowOf[old.row()], old.column()));
    }
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (int from : order) sorted.push_back(std::move(m_rows[from]));
    m_rows = std::move(sorted);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void WorkFileModel::RemoveAll() {
    if (m_rows.empty()) return;
    beginResetModel();
    m_rows.clear();
    m_pathCounts.clear();
    endResetModel();
}

// Sorting, dropping repeats and dropping numbers out of range come first, as the loop below needs
// distinct, ascending, valid rows. In a list of 8 rows, {5, 2, 1, 2, 9} becomes {1, 2, 5}: row 5
// is removed first, then 1 to 2 as one run.
void WorkFileModel::RemoveRowsAt(std::vector<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [&](int r) { return r < 0 || r >= rowCount(); }),
        rows.end());
    // From the last run of neighbouring rows to the first, so the indices still to be
    // removed stay valid.
    auto end = rows.end();
    while (end != rows.begin()) {
        auto first = end - 1;
        while (first != rows.begin() && *(first - 1) == *first - 1) --first;
        const int top = *first;
        const int bottom = *(end - 1);
        beginRemoveRows(QModelIndex(), top, bottom);
        // The paths are released while the rows still exist; after the erase their texts are gone.
        for (int r = top; r <= bottom; ++r) ForgetPath(m_rows[r].path);
        m_rows.erase(m_rows.begin() + top, m_rows.begin() + bottom + 1);
        endRemoveRows();
        end = first;
    }
}

void WorkFileModel::RemoveSucceeded() {
    std::vector<int> succeeded;
    for (int r = 0; r < rowCount(); ++r) {
        if (m_rows[r].result == kSucceeded) succeeded.push_back(r);
    }
    RemoveRowsAt(std::move(succeeded));
}

// Lowers the count and drops the entry at zero. A leftover zero entry would still satisfy
// contains(), so AppendNew would refuse a path that no row holds.
void WorkFileModel::ForgetPath(const QString& path) {
    auto it = m_pathCounts.find(path);
    if (it == m_pathCounts.end()) return;
    if (--it.value() == 0) m_pathCounts.erase(it);
}

}  // namespace varnok
