// The rows of the work-file list: each row's path, status text, result flag and image. The
// batch worker addresses rows by index; every call runs on the user-interface thread.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace varnok {

enum ListColumn : int {
    COL_PATH = 0,    // the work file's full path
    COL_STATUS = 1,  // the last job's result text; empty until a job ran
    COL_RESULT = 2,  // "0" not processed, "1" succeeded, "-1" failed; Text() only, never shown
};
inline constexpr int kListColumnCount = 3;

class WorkFileModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit WorkFileModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Appends one row per path that no row holds yet, exactly (code unit for code unit), in
    // the given order: path, image IMG_NEW, empty status, flag "0". A path that occurs twice
    // in `paths` gives one row. Returns the number of rows added.
    int AppendNew(const QStringList& paths);
    bool ContainsPath(const QString& path) const { return m_pathCounts.contains(path); }

    // The text of a cell; empty for a cell that does not exist.
    QString Text(int row, int column) const;
    int Image(int row) const;
    // Sets a cell's text (when given) and the row's image (when 0 or more). Does nothing for a
    // row at or past the end.
    void SetCell(int row, int column, const std::optional<QString>& text, int image);

    // Orders the rows by their text in `column`, comparing unsigned UTF-16 code units; rows
    // with equal texts keep their order. Selections and current indices move with their rows.
    void SortByColumn(int column, bool ascending);

    void RemoveAll();
    // Removes the given rows (indices into the current rows, any order, repeats allowed).
    void RemoveRowsAt(std::vector<int> rows);
    // Removes the rows whose flag is "1".
    void RemoveSucceeded();

private:
    struct Row {
        QString path;
        QString status;
        QString result;
        int image;
    };
    void ForgetPath(const QString& path);

    std::vector<Row> m_rows;
    // How many rows hold each path: the duplicate test without scanning every row.
    QHash<QString, int> m_pathCounts;
};

// Compares two texts code unit by code unit as unsigned 16-bit values; a prefix sorts first.
// Returns -1, 0 or 1.
int CompareCodeUnits(const QString& a, const QString& b);

}  // namespace varnok
