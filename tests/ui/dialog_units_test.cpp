// Dialog-unit layout: rounding, conversion of template rectangles, base units from a real font.
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>
#include <QtTest>

#include "DialogUnits.h"

using varnok::DialogUnits;
using varnok::MulDiv;

class DialogUnitsTest : public QObject {
    Q_OBJECT
private slots:
    void mulDivRounds_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<int>("expected");
        QTest::newRow("exact") << 8 << 7 << 4 << 14;
        QTest::newRow("below half") << 1 << 5 << 4 << 1;      // 1.25
        QTest::newRow("half rounds up") << 2 << 7 << 4 << 4;  // 3.5
        QTest::newRow("above half") << 3 << 7 << 4 << 5;      // 5.25
        QTest::newRow("negative half away from zero") << -2 << 7 << 4 << -4;
        QTest::newRow("negative below half") << -1 << 5 << 4 << -1;
        QTest::newRow("negative denominator") << 2 << 7 << -4 << -4;
        QTest::newRow("zero") << 0 << 7 << 4 << 0;
        QTest::newRow("no overflow in the product") << 2000000000 << 3 << 4 << 1500000000;
        QTest::newRow("zero denominator") << 5 << 7 << 0 << -1;
    }
    void mulDivRounds() {
        QFETCH(int, number);
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        QFETCH(int, expected);
        QCOMPARE(MulDiv(number, numerator, denominator), expected);
    }

    void templateRectanglesConvertEachValueOnItsOwn_data() {
        QTest::addColumn<int>("baseX");
        QTest::addColumn<int>("baseY");
        QTest::addColumn<QRect>("dialogRect");
        QTest::addColumn<QRect>("pixels");
        // The classic 6 x 13 shell font: the list at 6,54 360 x 186.
        QTest::newRow("list 6x13") << 6 << 13 << QRect(6, 54, 360, 186) << QRect(9, 88, 540, 302);
        // 7 x 16: the password field at 6,16 122 x 14 (x 10.5 rounds up, h 28 exact).
        QTest::newRow("password 7x16")
            << 7 << 16 << QRect(6, 16, 122, 14) << QRect(11, 32, 214, 28);
        // 5 x 11: the progress bar at 1,0 216 x 6 (1.25 -> 1, 8.25 -> 8).
        QTest::newRow("bar 5x11") << 5 << 11 << QRect(1, 0, 216, 6) << QRect(1, 0, 270, 8);
        // Each value is rounded alone, so the right edge is not x + width rounded together.
        QTest::newRow("edges round apart") << 6 << 13 << QRect(1, 1, 1, 1) << QRect(2, 2, 2, 2);
    }
    void templateRectanglesConvertEachValueOnItsOwn() {
        QFETCH(int, baseX);
        QFETCH(int, baseY);
        QFETCH(QRect, dialogRect);
        QFETCH(QRect, pixels);
        const DialogUnits units(baseX, baseY);
        QCOMPARE(units.ToPixels(dialogRect), pixels);
        QCOMPARE(units.ToPixels(dialogRect.size()), pixels.size());
    }

    void placeSetsGeometryInParent() {
        QWidget parent;
        auto* child = new QLabel(QStringLiteral("비밀번호"), &parent);
        const DialogUnits units(7, 16);
        units.Place(child, 6, 6, 33, 8);
        QCOMPARE(child->geometry(), QRect(11, 12, 58, 16));
    }

    // The base units are the font's rounded average letter width and its full height.
    void baseUnitsComeFromTheFont_data() {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("main window, 9 pt") << varnok::kMainDialogPointSize;
        QTest::newRow("help and progress, 8 pt") << varnok::kSmallDialogPointSize;
        QTest::newRow("large, 20 pt") << 20;
    }
    void baseUnitsComeFromTheFont() {
        QFETCH(int, pointSize);
        const QFont font = varnok::DialogFont(pointSize);
        QFont unkerned(font);
        unkerned.setKerning(false);
        const QFontMetricsF metrics(unkerned);
        double total = 0;
        for (char16_t c = u'A'; c <= u'Z'; ++c) total += metrics.horizontalAdvance(QChar(c));
        for (char16_t c = u'a'; c <= u'z'; ++c) total += metrics.horizontalAdvance(QChar(c));
        const DialogUnits units(font);
        // Letter advances are whole pixels when hinted; allow the half pixel of a fractional
        // rasteriser either way.
        QVERIFY2(
            qAbs(units.BaseX() - total / 52) <= 0.5 + 1e-9,
            qPrintable(
                QStringLiteral("base x %1, mean advance %2").arg(units.BaseX()).arg(total / 52)));
        QCOMPARE(units.BaseY(), QFontMetrics(font).ascent() + QFontMetrics(font).descent());
        QVERIFY(units.BaseX() > 0);
        QVERIFY(units.BaseY() > units.BaseX());
    }

    // The dialog face renders Korean: the text of a label is drawn from a font that holds
    // hangul, not from boxes.
    void dialogFontHoldsHangul() {
        const QFontMetrics metrics(varnok::DialogFont(varnok::kMainDialogPointSize));
        for (QChar c : QStringLiteral("작업 파일 출력할 폴더를 드랙 & 드롭하세요")) {
            QVERIFY2(metrics.inFont(c), qPrintable(QString(c)));
        }
        QCOMPARE(QFontInfo(varnok::DialogFont(9)).family(), QStringLiteral("NanumGothic"));
    }
};

QTEST_MAIN(DialogUnitsTest)
#include "dialog_units_test.moc"
