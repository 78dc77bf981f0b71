// Template layout for a window that may be resized. Every control is placed at its template
// rectangle for the template's size; when the window is larger (or, on a screen too small for
// the template, smaller), each control keeps its distance to the edges it is anchored to:
// anchored left or top it stays where it is, anchored right or bottom it moves with that edge,
// stretched it grows (or shrinks) with the window, centred it stays in the middle.
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace varnok {

class EdgeAnchors {
public:
    enum class Horizontal { Left, Right, Centre, Stretch };
    enum class Vertical { Top, Bottom, Stretch };

    // `templateSize`: the client size, in pixels, the template rectangles are laid out for.
    explicit EdgeAnchors(QSize templateSize) : m_templateSize(templateSize) {}

    // Takes the widget's present geometry as its template rectangle.
    void Add(QWidget* widget, Horizontal horizontal, Vertical vertical);

    // Places every control for a client area of `size`.
    void Fit(QSize size) const;

    // Where a control with the given template rectangle and anchors lies for a client area of
    // `size`; a stretched length never falls below zero.
    QRect PlaceFor(const QRect& templateRect, Horizontal horizontal, Vertical vertical,
                   QSize size) const;

private:
    struct Anchored {
        QWidget* widget;
        QRect templateRect;
        Horizontal horizontal;
        Vertical vertical;
    };

    QSize m_templateSize;
    std::vector<Anchored> m_controls;
};

// The smallest client size a window laid out from a template takes: the template's own size,
// unless the space the screen leaves for it (`room`) is smaller; then as much less as the
// stretched controls can give up (`shrinkable`: how far, in pixels, each direction may shrink
// before a stretched control becomes too small to use).
QSize MinimumClientSize(QSize templateSize, QSize shrinkable, QSize room);

}  // namespace varnok
