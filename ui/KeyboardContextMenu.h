// Shift+F10, the keyboard's other way to a context menu beside the Menu key. The window system
// turns the Menu key into a context-menu event itself; Shift+F10 arrives as a plain key press,
// which the list and the folder field turn into that same event, so both keys open the same menu
// at the same place.
#pragma once

class QKeyEvent;
class QWidget;

namespace varnok {

// Whether the key press is Shift+F10 (no other modifier).
bool IsContextMenuShortcut(const QKeyEvent* event);

// Delivers to `widget` the context-menu event the Menu key gives it: reason Keyboard, at the
// widget's centre. The widget's handler decides where its menu opens.
void SendKeyboardContextMenu(QWidget* widget);

}  // namespace varnok
