#include "CMyListCtrl.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QToolTip>
#include <algorithm>

#include "DroppedPaths.h"
#include "KeyboardContextMenu.h"
#include "RowToolTips.h"
#include "SortArrowHeader.h"

namespace varnok {

CMyListCtrl::CMyListCtrl(QWidget* parent)
    : QTableView(parent),
      m_model(new WorkFileModel(this)),
      m_header(new SortArrowHeader(this)),
      m_popup(new QMenu(this)),
      m_actionAdd(new QAction(QStringLiteral("파일 추가…"), this)),
      m_actionRemove(new QAction(QStringLiteral("목록에서 제거"), this)) {
    setObjectName(QStringLiteral("fileList"));
    setAccessibleName(QStringLiteral("작업 파일"));
    // How files come in, also without a mouse, and where a row's result is read.
    setAccessibleDescription(QStringLiteral(
        "작업할 파일을 드랙 & 드롭이나 Ctrl+O로 추가하세요. 작업 결과 보기: Shift+F1"));
    setModel(m_model);
    setItemDelegate(new RowToolTips(this));

    // Report view: a clickable header, grid lines, whole rows selected, several at once.
    setHorizontalHeader(m_header);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle);
    setIconSize(QSize(kRowImageSize, kRowImageSize));
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    UpdateRowHeight();

    // The path fills the width; status and flag are real columns of width 0.
    m_header->setMinimumSectionSize(0);
    m_header->setSectionResizeMode(COL_PATH, QHeaderView::Stretch);
    m_header->setSectionResizeMode(COL_STATUS, QHeaderView::Interactive);
    m_header->setSectionResizeMode(COL_RESULT, QHeaderView::Interactive);
    m_header->resizeSection(COL_STATUS, 0);
    m_header->resizeSection(COL_RESULT, 0);
    connect(m_header, &QHeaderView::sectionClicked, this, &CMyListCtrl::OnHeaderItemClick);

    // Files come from file managers; the list never drags its own rows.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);

    // Ctrl+O works wherever the focus is in the window: the action belongs to the list, and a
    // window-wide shortcut fires while the list is visible and enabled, which it always is. The
    // menu shows the shortcut, so a mouse user learns it too.
    m_actionAdd->setObjectName(QStringLiteral("addFilesAction"));
    m_actionAdd->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_actionAdd->setShortcutContext(Qt::WindowShortcut);
    m_actionAdd->setShortcutVisibleInContextMenu(true);
    connect(m_actionAdd, &QAction::triggered, this, &CMyListCtrl::AddFilesFromDialog);
    addAction(m_actionAdd);
    m_popup->addAction(m_actionAdd);

    m_actionRemove->setObjectName(QStringLiteral("removeFromListAction"));
    m_actionRemove->setShortcut(QKeySequence::Delete);
    m_actionRemove->setShortcutContext(Qt::WidgetShortcut);
    connect(m_actionRemove, &QAction::triggered, this, &CMyListCtrl::RemoveSelected);
    m_popup->addAction(m_actionRemove);
}

int CMyListCtrl::RowCount() const { return m_model->rowCount(); }

QString CMyListCtrl::CellText(int row, int column) const { return m_model->Text(row, column); }

int CMyListCtrl::RowImageOf(int row) const { return m_model->Image(row); }

void CMyListCtrl::SetCell(int row, int column, const std::optional<QString>& text, int image) {
    m_model->SetCell(row, column, text, image);
}

QString CMyListCtrl::MakeSuccessText(const QString& text) {
    return QStringLiteral("작업 성공. ") + text;
}

bool CMyListCtrl::AddFile(const QString& path) { return AddFiles({path}) == 1; }

int CMyListCtrl::AddFiles(const QStringList& paths) {
    // The rules of AddFile, with the rows appended in one step so that many files cost one
    // update of the view. A listed path is not looked at again.
    QStringList files;
    files.reserve(paths.size());
    for (const QString& path : paths) {
        // Rows hold full paths; the shortest, "/", is the root folder.
        if (path.size() <= 1 || !path.startsWith(QLatin1Char('/'))) continue;
        if (m_model->ContainsPath(path)) continue;
        if (KindOfPath(path) != PathKind::File) continue;
        files.push_back(path);
    }
    return m_model->AppendNew(files);
}

int CMyListCtrl::AddDroppedUrls(const QList<QUrl>& urls) {
    QStringList paths;
    paths.reserve(urls.size());
    for (const QUrl& url : urls) paths.push_back(LocalPathOfDrop(url));
    return AddFiles(paths);
}

int CMyListCtrl::AddFilesFromDialog() {
    // The desktop's own dialog where the platform theme has one (a portal, or the desktop's
    // native dialog), Qt's otherwise; local files only, as a drop takes. The dialog hands back
    // what it shows as chosen, which may include a folder or a file gone since: the drop rules
    // skip those.
    const QList<QUrl> chosen =
        QFileDialog::getOpenFileUrls(window(), QStringLiteral("파일 추가"), QUrl(), QString(),
                                     nullptr, QFileDialog::Options(), {QStringLiteral("file")});
    return AddDroppedUrls(chosen);
}

void CMyListCtrl::SetBatchRunning(bool running) {
    m_bBatchRunning = running;
    // The popup shows its command greyed and the header stops looking pressable, so the user
    // sees why nothing happens; the handlers ignore the requests as well.
    m_actionRemove->setEnabled(!running);
    m_header->setSectionsClickable(!running);
}

void CMyListCtrl::RemoveAll() {
    if (m_bBatchRunning) return;
    m_model->RemoveAll();
}

void CMyListCtrl::RemoveSucceeded() {
    if (m_bBatchRunning) return;
    m_model->RemoveSucceeded();
}

void CMyListCtrl::RemoveSelected() {
    if (m_bBatchRunning) return;
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    if (rows.empty()) return;
    m_model->RemoveRowsAt(std::move(rows));
}

void CMyListCtrl::OnHeaderItemClick(int column) {
    if (m_bBatchRunning) return;
    if (column < 0 || column >= m_model->columnCount()) return;
    m_bSortAscending = !m_bSortAscending;
    m_header->SetArrow(column, m_bSortAscending);
    m_model->SortByColumn(column, m_bSortAscending);
}

void CMyListCtrl::dragEnterEvent(QDragEnterEvent* event) { AcceptUrlDrop(event); }

void CMyListCtrl::dragMoveEvent(QDragMoveEvent* event) { AcceptUrlDrop(event); }

void CMyListCtrl::dropEvent(QDropEvent* event) {
    if (AcceptUrlDrop(event)) AddDroppedUrls(event->mimeData()->urls());
}

void CMyListCtrl::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) UpdateRowHeight();
    QTableView::changeEvent(event);
}

void CMyListCtrl::UpdateRowHeight() {
    // Every row the same height (what keeps long lists fast): the image or a line of text,
    // whichever is taller, with a little air.
    verticalHeader()->setDefaultSectionSize(
        std::max(kRowImageSize + 4, fontMetrics().height() + 5));
}

void CMyListCtrl::ShowCurrentRowStatus() {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return;
    const QRect cell = visualRect(current.siblingAtColumn(COL_PATH));
    QToolTip::showText(viewport()->mapToGlobal(cell.bottomLeft()), RowPathAndStatus(current),
                       viewport(), cell);
}

void CMyListCtrl::contextMenuEvent(QContextMenuEvent* event) {
    // Shown on every right click in the list, with or without a row under it; popup() rather
    // than exec() keeps the caller's event loop the only one.
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QRect current = visualRect(currentIndex());
        at = viewport()->mapToGlobal(current.isValid() ? current.bottomLeft() : QPoint(0, 0));
    }
    m_popup->popup(at);
    event->accept();
}

void CMyListCtrl::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Delete)) {
        RemoveSelected();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::WhatsThis)) {
        ShowCurrentRowStatus();
        event->accept();
        return;
    }
    if (IsContextMenuShortcut(event)) {
        SendKeyboardContextMenu(this);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace varnok
