/*
 * Turns template coordinates into pixels. A DialogUnits measures its two base units once from a
 * font, and ToPixels and Place then scale through X and Y, which end in MulDiv. The font measured
 * has to be the one the window draws with, or text and boxes no longer match.
 */
#include "DialogUnits.h"

#include <QFontMetrics>
#include <QString>
#include <QWidget>
#include <cstdint>

namespace varnok {

QFont DialogFont(int pointSize) {
    QFont font;
    font.setFamilies({QStringLiteral("NanumGothic"), QStringLiteral("Noto Sans CJK KR"),
                      QStringLiteral("Noto Sans KR"), QStringLiteral("UnDotum"),
                      QStringLiteral("Baekmuk Gulim")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(pointSize);
    return font;
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const int64_t product = int64_t{number} * numerator;
    // Adding half the denominator to the magnitude before the truncating division rounds halves
    // away from zero; the sign is put back last. For 122 * 7 / 4: 854 + 2 = 856, and 856 / 4 =
    // 214.
    const int64_t half = (denominator < 0 ? -int64_t{denominator} : int64_t{denominator}) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const int64_t magnitude = (product < 0 ? -product : product) + half;
    const int64_t quotient =
        magnitude / (denominator < 0 ? -int64_t{denominator} : int64_t{denominator});
    return static_cast<int>(negative ? -quotient : quotient);
}

DialogUnits::DialogUnits(const QFont& font) {
    // Advances are summed without kerning, as a plain text extent of the alphabet is.
    QFont unkerned(font);
    unkerned.setKerning(false);
    const QFontMetrics metrics(unkerned);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int width = metrics.horizontalAdvance(alphabet);
    // The 52 letters over 26 give twice the average, so adding one and halving rounds it: a width
    // of 390 gives 15, then 16 / 2 = 8.
    m_nBaseX = (width / 26 + 1) / 2;
    m_nBaseY = metrics.ascent() + metrics.descent();
}

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
}

QRect DialogUnits::ToPixels(const QRect& dialogRect) const {
    return ToPixels(dialogRect.x(), dialogRect.y(), dialogRect.width(), dialogRect.height());
}

QSize DialogUnits::ToPixels(const QSize& dialogSize) const {
    return QSize(X(dialogSize.width()), Y(dialogSize.height()));
}

void DialogUnits::Place(QWidget* widget, int x, int y, int width, int height) const {
    widget->setGeometry(ToPixels(x, y, width, height));
}

}  // namespace varnok
