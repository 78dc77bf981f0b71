// One Tab stop per radio group, at the button that shows the choice.
//
// Qt leaves every button of a group a Tab stop until one of them has had the focus, so Tab or
// Shift+Tab entered a group at its first or last button whichever was checked; Enter there then
// pressed the window's default button and ran the job that was checked, not the one in focus.
#pragma once

class QButtonGroup;

namespace varnok {

// From now on only the group's checked button (its first while none is) takes the focus by Tab
// and Shift+Tab, from either side; the others still take it by a click or the arrow keys, which
// walk the group as before.
void KeepTabStopOnCheckedButton(QButtonGroup* group);

}  // namespace varnok
