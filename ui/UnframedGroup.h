// A group of controls without a frame of its own: a screen reader hears it as a grouping named
// by its accessible name that holds its members, while the window shows only the members. The
// main window's output options are such a group (the window's layout gives them no frame).
#pragma once

#include <QGroupBox>
#include <initializer_list>

namespace varnok {

class UnframedGroup final : public QGroupBox {
    Q_OBJECT
public:
    // `name` is what a screen reader calls the group.
    UnframedGroup(const QString& name, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Makes `members` children of `group`, each kept at its place in the window.
void AdoptIntoGroup(QWidget* group, std::initializer_list<QWidget*> members);

}  // namespace varnok
