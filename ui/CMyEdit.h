// The output-folder field (control 1005): shows whatever text the window writes into it (the
// window shows the cue "출력할 폴더를 드랙 & 드롭하세요" as its placeholder, so the field is empty
// until a folder is chosen), cannot be typed into but can be selected
// and copied, and takes the first folder of a drop from a file manager, or the folder chosen in
// the desktop's folder dialog ("폴더 선택…": the first item of its context menu, and Ctrl+Shift+O
// anywhere in the window).
#pragma once

#include <QLineEdit>
#include <QList>
#include <QUrl>

class QAction;

namespace varnok {

class MessageBoxes;

class CMyEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit CMyEdit(QWidget* parent = nullptr);

    // Where the field shows its refusal of a folder path that is too long; the standard modal
    // boxes until set. Not owned.
    void SetMessageBoxes(MessageBoxes* boxes) { m_boxes = boxes; }

    // Takes the first URL of a drop that names a local folder: shows it as the field's text
    // and emits FolderDropped. Files and non-local URLs are skipped; a drop without a folder
    // changes nothing. A folder path that does not fit a path field (kLongestPath code units at
    // most) is refused with a message box and changes nothing. Returns whether a folder was taken.
    // A real drop does the same, but shows the refusal just after the drop has returned.
    bool TakeDroppedUrls(const QList<QUrl>& urls);
    // Opens the desktop's folder dialog ("폴더 선택") over the window, at the field's folder when
    // it shows one, and takes the chosen folder as a drop of it (TakeDroppedUrls). Cancel changes
    // nothing. Returns whether a folder was taken.
    bool ChooseFolderFromDialog();

    // "폴더 선택…" (objectName "chooseFolderAction", Ctrl+Shift+O anywhere in the window), the
    // first item of the field's context menu, above the standard edit items.
    QAction* ChooseFolderAction() const { return m_actionChooseFolder; }

signals:
    // A folder was dropped; emitted on the user-interface thread before the drop returns, so
    // connect it directly to the window's OnFolderDropped.
    void FolderDropped(const QString& path);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The Menu key and Shift+F10 open the menu at the text cursor, a right click at the pointer.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // `deferRefusal`: show the refusal once the current event (a drop) has returned.
    bool TakeFolder(const QList<QUrl>& urls, bool deferRefusal);
    void RefuseLongPath();

    MessageBoxes* m_boxes;
    QAction* m_actionChooseFolder;
};

// The refusal shown for a dropped folder whose path is too long.
QString FolderPathTooLongText();

}  // namespace varnok
