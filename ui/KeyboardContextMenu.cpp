/*
 * Recognises one key press and sends a widget a synthetic context-menu event directly, before
 * returning.
 */
#include "KeyboardContextMenu.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace varnok {

bool IsContextMenuShortcut(const QKeyEvent* event) {
    // The keypad flag is masked out before an exact comparison, so Ctrl+Shift+F10 still fails.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier;
}

void SendKeyboardContextMenu(QWidget* widget) {
    const QPoint at = widget->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &event);
}

}  // namespace varnok
