#include "RadioGroupTabStop.h"

#include <QAbstractButton>
#include <QButtonGroup>

namespace varnok {

namespace {

void MoveTabStop(const QButtonGroup* group) {
    const QList<QAbstractButton*> buttons = group->buttons();
    if (buttons.isEmpty()) return;
    QAbstractButton* stop = group->checkedButton();
    if (!stop) stop = buttons.first();
    for (QAbstractButton* button : buttons) {
        const Qt::FocusPolicy policy = button->focusPolicy();
        button->setFocusPolicy(button == stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                              : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}

}  // namespace

void KeepTabStopOnCheckedButton(QButtonGroup* group) {
    MoveTabStop(group);
    // Every change of a check, by the user or by the program, moves the stop with it.
    QObject::connect(group, &QButtonGroup::buttonToggled, group,
                     [group](QAbstractButton*, bool) { MoveTabStop(group); });
}

}  // namespace varnok
