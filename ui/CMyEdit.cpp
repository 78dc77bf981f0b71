#include "CMyEdit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>

#include "DroppedPaths.h"
#include "MessageBoxes.h"

namespace varnok {

QString FolderPathTooLongText() {
    return QStringLiteral(
        "출력 폴더의 경로가 너무 깁니다.(최대 259자)\n더 짧은 경로의 폴더를 드랙 & 드롭하세요.");
}

CMyEdit::CMyEdit(QWidget* parent) : QLineEdit(parent), m_boxes(&StandardMessageBoxes()) {
    setObjectName(QStringLiteral("1005"));
    setAccessibleName(QStringLiteral("출력 경로"));
    setAccessibleDescription(QStringLiteral("출력할 폴더를 드랙 & 드롭하세요"));
    // Read-only: the text can be selected and copied but not typed over; focus by Tab and
    // mouse stays, so the keyboard can reach and copy it too.
    setReadOnly(true);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setDragEnabled(false);
}

bool CMyEdit::TakeDroppedUrls(const QList<QUrl>& urls) { return TakeFolder(urls, false); }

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

void CMyEdit::RefuseLongPath() { m_boxes->Show(window(), FolderPathTooLongText()); }

}  // namespace varnok
