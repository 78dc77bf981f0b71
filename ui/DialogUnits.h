// Dialog-unit layout: every window's controls are given in dialog units (their template
// rectangles) and placed in pixels from them. A horizontal dialog unit is a quarter of the dialog
// font's average character width, a vertical one an eighth of its height; the base units come from
// the real font, so the windows keep their proportions with any font size or screen scale.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class QWidget;

namespace varnok {

// The face every window uses for its text: a gothic face that renders Korean (NanumGothic,
// from fonts-nanum), with other Korean faces behind it in case it is missing.
QFont DialogFont(int pointSize);

// The point sizes the layouts are made for: the main window's Korean shell font at 9 points, the
// help and progress windows' shell font at 8.
inline constexpr int kMainDialogPointSize = 9;
inline constexpr int kSmallDialogPointSize = 8;

// number * numerator / denominator with a 64-bit intermediate, rounded to the nearest integer,
// halves away from zero. Returns -1 for a zero denominator.
int MulDiv(int number, int numerator, int denominator);

class DialogUnits {
public:
    // Base units measured from a font: x is the average advance of "A".."Z" and "a".."z"
    // (their total width over 26, plus one, halved: the average rounded to the nearest pixel),
    // y the font's height (ascent plus descent), in device-independent pixels.
    explicit DialogUnits(const QFont& font);
    // Base units given directly (tests, and windows that want fixed units).
    DialogUnits(int baseX, int baseY) : m_nBaseX(baseX), m_nBaseY(baseY) {}

    int BaseX() const { return m_nBaseX; }
    int BaseY() const { return m_nBaseY; }

    // One coordinate or length at a time, each rounded on its own: a width is not the
    // difference of two rounded edges.
    int X(int dialogUnits) const { return MulDiv(dialogUnits, m_nBaseX, 4); }
    int Y(int dialogUnits) const { return MulDiv(dialogUnits, m_nBaseY, 8); }

    // A template rectangle (x, y, width, height in dialog units) in pixels.
    QRect ToPixels(int x, int y, int width, int height) const;
    QRect ToPixels(const QRect& dialogRect) const;
    // A template size (a window's client area) in pixels.
    QSize ToPixels(const QSize& dialogSize) const;

    // Places a child widget at template coordinates within its parent's client area.
    void Place(QWidget* widget, int x, int y, int width, int height) const;

private:
    int m_nBaseX;
    int m_nBaseY;
};

}  // namespace varnok
