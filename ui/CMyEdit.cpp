#include "CMyEdit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

#include "DroppedPaths.h"
#include "KeyboardContextMenu.h"
#include "MessageBoxes.h"
#include "work/Messages.h"

namespace varnok {

namespace {

constexpr char16_t kFolderPathTooLong[] =
    u"출력 폴더의 경로가 너무 깁니다.(최대 259자)\n더 짧은 경로의 폴더를 드랙 & 드롭하세요.";
static_assert(msg::NamesNumber(kFolderPathTooLong, kLongestPath));

}  // namespace

QString FolderPathTooLongText() { return QString::fromUtf16(kFolderPathTooLong); }

CMyEdit::CMyEdit(QWidget* parent)
    : QLineEdit(parent),
      m_boxes(&StandardMessageBoxes()),
      m_actionChooseFolder(new QAction(QStringLiteral("폴더 선택…"), this)) {
    setObjectName(QStringLiteral("outputFolderField"));
    setAccessibleName(QStringLiteral("출력 경로"));
    setAccessibleDescription(QStringLiteral("출력할 폴더를 드랙 & 드롭하세요"));
    // Read-only: the text can be selected and copied but not typed over; focus by Tab and
    // mouse stays, so the keyboard can reach and copy it too.
    setReadOnly(true);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setDragEnabled(false);

    // A window-wide shortcut on the field's own action: the field is never disabled, so
    // Ctrl+Shift+O works wherever the focus is, during a batch too (as a drop does).
    m_actionChooseFolder->setObjectName(QStringLiteral("chooseFolderAction"));
    m_actionChooseFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    m_actionChooseFolder->setShortcutContext(Qt::WindowShortcut);
    m_actionChooseFolder->setShortcutVisibleInContextMenu(true);
    connect(m_actionChooseFolder, &QAction::triggered, this, &CMyEdit::ChooseFolderFromDialog);
    addAction(m_actionChooseFolder);
}

bool CMyEdit::TakeDroppedUrls(const QList<QUrl>& urls) { return TakeFolder(urls, false); }

bool CMyEdit::ChooseFolderFromDialog() {
    // The desktop's own dialog where the platform theme has one, Qt's otherwise. It opens at the
    // folder the field shows, if any; else where Qt's dialogs were last (the working folder at
    // first).
    const QString shown = text();
    const QString start =
        shown.startsWith(QLatin1Char('/')) && KindOfPath(shown) == PathKind::Folder ? shown
                                                                                    : QString();
    const QString folder =
        QFileDialog::getExistingDirectory(window(), QStringLiteral("폴더 선택"), start);
    if (folder.isEmpty()) return false;  // cancelled
    return TakeDroppedUrls({QUrl::fromLocalFile(folder)});
}

bool CMyEdit::TakeFolder(const QList<QUrl>& urls, bool deferRefusal) {
    for (const QUrl& url : urls) {
        const QString path = LocalPathOfDrop(url);
        if (path.isEmpty() || KindOfPath(path) != PathKind::Folder) continue;
        if (!FitsPathField(path)) {
            if (deferRefusal) {
                // Not inside the drop: the file manager waits for the drop to finish.
                QTimer::singleShot(0, this, [this] { RefuseLongPath(); });
            } else {
                RefuseLongPath();
            }
            return false;
        }
        setText(path);
        emit FolderDropped(path);
        return true;
    }
    return false;
}

void CMyEdit::dragEnterEvent(QDragEnterEvent* event) { AcceptUrlDrop(event); }

void CMyEdit::dragMoveEvent(QDragMoveEvent* event) { AcceptUrlDrop(event); }

void CMyEdit::dropEvent(QDropEvent* event) {
    if (AcceptUrlDrop(event)) TakeFolder(event->mimeData()->urls(), true);
}

void CMyEdit::contextMenuEvent(QContextMenuEvent* event) {
    // Qt's menu for a read-only field (copy, select all) with the folder command on top; built
    // for each opening, as QLineEdit does, and gone when it closes.
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* firstStandard = menu->actions().value(0);
    menu->insertAction(firstStandard, m_actionChooseFolder);
    menu->insertSeparator(firstStandard);
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard
                          ? mapToGlobal(cursorRect().bottomLeft())
                          : event->globalPos();
    menu->popup(at);
    event->accept();
}

void CMyEdit::keyPressEvent(QKeyEvent* event) {
    if (IsContextMenuShortcut(event)) {
        SendKeyboardContextMenu(this);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CMyEdit::RefuseLongPath() { m_boxes->Show(window(), FolderPathTooLongText()); }

}  // namespace varnok
