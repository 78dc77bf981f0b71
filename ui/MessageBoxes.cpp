#include "MessageBoxes.h"

#include <QMessageBox>
#include <QWidget>

#include "ProjectInfo.h"

namespace varnok {

void ModalMessageBoxes::Show(QWidget* parent, const QString& text) {
    // The caption of the window the box belongs to, which starts with the application's title:
    // the progress window of a file manager's command names its file and job there, so boxes
    // of several commands tell their files apart.
    const QString caption = parent && !parent->window()->windowTitle().isEmpty()
                                ? parent->window()->windowTitle()
                                : ApplicationTitle();
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

MessageBoxes& StandardMessageBoxes() {
    static ModalMessageBoxes boxes;
    return boxes;
}

}  // namespace varnok
