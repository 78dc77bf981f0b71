#include "MessageBoxes.h"

#include <QMessageBox>

#include "ProjectInfo.h"

namespace varnok {

void ModalMessageBoxes::Show(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, ApplicationTitle(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

MessageBoxes& StandardMessageBoxes() {
    static ModalMessageBoxes boxes;
    return boxes;
}

}  // namespace varnok
