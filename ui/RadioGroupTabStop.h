// One Tab stop per radio group, at the button that shows the choice.
//
// Qt leaves every button of a group a Tab stop until one of them has had the focus, so Tab or
// Shift+Tab would enter a group at its first or last button whichever is checked; Enter there
// would press the window's default button and run the job that is checked, not the one in focus.
#pragma once

class QButtonGroup;

namespace varnok {

// After the call only the group's checked button (its first while none is) takes the focus by
// Tab and Shift+Tab, from either side; the others still take it by a click or the arrow keys,
// which walk the group as usual.
void KeepTabStopOnCheckedButton(QButtonGroup* group);

}  // namespace varnok
