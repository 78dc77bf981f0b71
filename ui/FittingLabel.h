// A one-line label that shows its whole text in the box it was given: when the text is wider
// than the box at the label's font, it is drawn at the largest smaller size that fits, never
// cut. The batch counter uses it, so "9999 / 9999" stays readable in its place in the layout.
#pragma once

#include <QLabel>

namespace varnok {

class FittingLabel final : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // The point size the text is drawn at in the present box (the font's own when it fits).
    qreal DrawnPointSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace varnok
