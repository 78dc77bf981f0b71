// The window of a running batch is painted once a frame, however often its contents change,
// and paints itself at once again when the batch ends.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPaintEvent>
#include <QtTest>

#include "FrameLimiter.h"

using namespace varnok;

namespace {

// A widget that counts how often it is painted.
template <typename Base>
class Counting : public Base {
public:
    using Base::Base;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        Base::paintEvent(event);
    }
};

// A label that also keeps the text it last painted.
class PaintedLabel final : public Counting<QLabel> {
public:
    using Counting<QLabel>::Counting;
    QString painted;

protected:
    void paintEvent(QPaintEvent* event) override {
        painted = text();
        Counting<QLabel>::paintEvent(event);
    }
};

// A window whose label changes, placed as the main window places its controls: at a fixed
// position and size.
struct Window {
    Window() {
        widget.resize(200, 60);
        label = new PaintedLabel(QStringLiteral("0"), &widget);
        label->setGeometry(10, 10, 180, 40);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QCoreApplication::processEvents();
    }
    Counting<QWidget> widget;
    PaintedLabel* label;
};

}  // namespace

class FrameLimiterTest : public QObject {
    Q_OBJECT
private slots:
    void changesArePaintedOnceAFrame() {
        Window window;
        FrameLimiter limiter(&window.widget);
        limiter.Start();
        const int before = window.widget.paints;
        const int labelBefore = window.label->paints;
        QElapsedTimer timer;
        timer.start();
        int changes = 0;
        while (timer.elapsed() < 100) {  // a change every few microseconds, as a fast batch makes
            window.label->setText(QString::number(++changes));
            QCoreApplication::processEvents();
        }
        const qint64 elapsed = timer.elapsed();
        const int painted = window.widget.paints - before;
        QVERIFY2(window.label->paints > labelBefore, "the changes never reached the screen");
        // About one paint per 16 ms frame; a timer may fire late, never early.
        QVERIFY2(painted <= elapsed / 16 + 2,
                 qPrintable(QStringLiteral("%1 paints in %2 ms").arg(painted).arg(elapsed)));
        QVERIFY(changes > 10 * painted);

        // What was held back is painted when the limiter stops, and changes after it at once.
        limiter.Stop();
        QTRY_COMPARE(window.label->painted, QString::number(changes));
        window.label->setText(QStringLiteral("last"));
        QCoreApplication::processEvents();
        QCOMPARE(window.label->painted, QStringLiteral("last"));
    }
};

QTEST_MAIN(FrameLimiterTest)
#include "frame_limiter_test.moc"
