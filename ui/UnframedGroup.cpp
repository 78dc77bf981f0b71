#include "UnframedGroup.h"

#include <QPaintEvent>

namespace varnok {

UnframedGroup::UnframedGroup(const QString& name, QWidget* parent) : QGroupBox(parent) {
    setAccessibleName(name);
    setFlat(true);
}

void UnframedGroup::paintEvent(QPaintEvent* event) {
    event->accept();  // no frame and no title: the members draw themselves
}

void AdoptIntoGroup(QWidget* group, std::initializer_list<QWidget*> members) {
    for (QWidget* member : members) {
        // The same place in the window, now counted from the group's corner.
        const QRect place = member->geometry().translated(-group->geometry().topLeft());
        const bool hidden = member->isHidden();
        member->setParent(group);
        member->setGeometry(place);
        member->setHidden(hidden);  // a new parent hides a widget
    }
}

}  // namespace varnok
