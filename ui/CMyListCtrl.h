// The work-file list (control 1019): files dropped from a file manager or chosen in the desktop's
// file dialog (Ctrl+O anywhere in the window, or the list's context menu), one row each, with
// hidden status and flag columns, row images, the status as tool tip, header-click sorting and
// three ways to remove rows. Every call runs on the user-interface thread; the batch worker
// reaches the cell calls through blocking invocations on it.
#pragma once

#include <QList>
#include <QString>
#include <QTableView>
#include <QUrl>
#include <optional>

#include "Artwork.h"
#include "WorkFileModel.h"

class QAction;
class QMenu;

namespace varnok {

class SortArrowHeader;

class CMyListCtrl final : public QTableView {
    Q_OBJECT
public:
    explicit CMyListCtrl(QWidget* parent = nullptr);

    // Cell calls for the batch worker.
    int RowCount() const;
    // The text of a cell; empty for a row or column that does not exist.
    QString CellText(int row, int column) const;
    // The row's image index (RowImage); -1 for a row that does not exist.
    int RowImageOf(int row) const;
    // Sets the cell's text when one is given and the row's image when `image` is 0 or more;
    // does nothing when `row` is not below RowCount().
    void SetCell(int row, int column, const std::optional<QString>& text, int image);
    // The status of a row processed into a new file: "작업 성공. " followed by `text`.
    static QString MakeSuccessText(const QString& text);

    // Adds one dropped path as a new row, or nothing, silently: an empty path, the root, a
    // folder, a path whose attributes cannot be read, or a path some row already holds exactly
    // (letter case counts). Returns whether a row was added. A path longer than a path field
    // is added; its job then fails with the engine's message.
    bool AddFile(const QString& path);
    // Adds paths in their order by AddFile's rules, the rows appended in one step. Returns the
    // number of rows added.
    int AddFiles(const QStringList& paths);
    // Adds the files of one drop in its order, by AddFile's rules; URLs that name no local
    // file add nothing. Returns the number of rows added.
    int AddDroppedUrls(const QList<QUrl>& urls);
    // Opens the desktop's file dialog ("파일 추가", several files at once) over the window and
    // adds the chosen files as a drop of them. Cancel adds nothing. Returns the rows added.
    int AddFilesFromDialog();

    // While a batch runs the worker addresses rows by index, so sorting and the removals are
    // ignored; drops and the file dialog still append rows (the running batch leaves them).
    void SetBatchRunning(bool running);
    bool IsBatchRunning() const { return m_bBatchRunning; }

    // Removal commands: every row; the rows whose flag is "1"; the selected rows.
    void RemoveAll();
    void RemoveSucceeded();
    void RemoveSelected();

    // Shift+F1: shows the current row's path and result text by the row (RowPathAndStatus), as
    // the mouse's tool tip does; nothing without a current row.
    void ShowCurrentRowStatus();

    // A click on header section `column`: flips the direction, moves the arrow there and sorts
    // by that column's text. The first click sorts ascending.
    void OnHeaderItemClick(int column);
    bool IsSortAscending() const { return m_bSortAscending; }
    SortArrowHeader* Header() const { return m_header; }

    // The popup of a right click, the Menu key or Shift+F10, with or without a row under the
    // pointer: "파일 추가…" (objectName "addFilesAction", Ctrl+O anywhere in the window, also
    // while a batch runs), then "목록에서 제거" (objectName "removeFromListAction", the selected
    // rows; greyed during a batch).
    QMenu* PopupMenu() const { return m_popup; }
    QAction* AddFilesAction() const { return m_actionAdd; }
    QAction* RemoveFromListAction() const { return m_actionRemove; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateRowHeight();

    WorkFileModel* m_model;
    SortArrowHeader* m_header;
    QMenu* m_popup;
    QAction* m_actionAdd;
    QAction* m_actionRemove;
    bool m_bSortAscending = false;
    bool m_bBatchRunning = false;
};

}  // namespace varnok
