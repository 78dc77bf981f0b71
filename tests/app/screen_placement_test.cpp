// Where windows go on the screen: centred and never beyond the room's top or left edge, and the
// progress windows of jobs started together a step apart, always within the room. Also the
// slots those jobs take: the lowest free one, freed again when its holder ends.
#include <QtTest>

#include "ScreenPlacement.h"
#include "TestFiles.h"
#include "WindowSlot.h"

using namespace varnok;

class ScreenPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void placement_data() {
        QTest::addColumn<QRect>("room");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("step");
        QTest::addColumn<QPoint>("topLeft");
        // A room below a 32-pixel panel.
        const QRect room(0, 32, 1000, 700);
        QTest::newRow("centred") << room << QSize(400, 300) << 0 << 30 << QPoint(300, 232);
        QTest::newRow("taller than the room")
            << room << QSize(400, 760) << 0 << 30 << QPoint(300, 32);
        QTest::newRow("wider than the room")
            << room << QSize(1100, 300) << 0 << 30 << QPoint(0, 232);
        QTest::newRow("second slot") << room << QSize(400, 300) << 1 << 30 << QPoint(330, 262);
        QTest::newRow("third slot") << room << QSize(400, 300) << 2 << 30 << QPoint(360, 292);
        // 200 pixels below the centred frame: the slots 0 to 6 fit, the eighth starts over.
        QTest::newRow("eighth slot") << room << QSize(400, 300) << 7 << 30 << QPoint(300, 232);
        QTest::newRow("no room to step") << room << QSize(400, 700) << 3 << 30 << QPoint(300, 32);
    }
    void placement() {
        QFETCH(QRect, room);
        QFETCH(QSize, frame);
        QFETCH(int, slot);
        QFETCH(int, step);
        QFETCH(QPoint, topLeft);
        QCOMPARE(CascadedTopLeft(room, frame, slot, step), topLeft);
    }

    void slotsAreTakenLowestFirstAndFreedByTheirHolder() {
        test::TempDir dir;
        const std::string folder = dir / "slots";
        auto first = std::make_unique<WindowSlot>(folder);
        const WindowSlot second(folder);
        QCOMPARE(first->Number(), 0);
        QCOMPARE(second.Number(), 1);
        first.reset();
        const WindowSlot third(folder);
        QCOMPARE(third.Number(), 0);
        const WindowSlot unusable(std::string("/proc/no-such-folder/slots"));
        QCOMPARE(unusable.Number(), 0);
    }
};

QTEST_MAIN(ScreenPlacementTest)
#include "screen_placement_test.moc"
