// Physical screen pixels to Qt's logical coordinates, halves to even.
#include "cursor_overlay/screen_mapping.h"

#include <QGuiApplication>
#include <QTest>

using namespace velmora;

class ScreenMappingTest : public QObject {
    Q_OBJECT
private slots:
    void mapping_table_data() {
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QPoint>("physical");
        QTest::addColumn<QPoint>("logical");
        const QPoint g(1280, 100);
        QTest::newRow("1.5: 3 -> 2") << g << 1.5 << g + QPoint(3, 3) << g + QPoint(2, 2);
        QTest::newRow("1.5: 4 -> 3 (2.67)") << g << 1.5 << g + QPoint(4, 1) << g + QPoint(3, 1);
        QTest::newRow("1.5: 10 -> 7 (6.67), 2 -> 1 (1.33)")
            << g << 1.5 << g + QPoint(10, 2) << g + QPoint(7, 1);
        QTest::newRow("2: 9 -> 4 (4.5 to even)") << g << 2.0 << g + QPoint(9, 9) << g + QPoint(4, 4);
        QTest::newRow("2: 11 -> 6 (5.5 to even)") << g << 2.0 << g + QPoint(11, 1) << g + QPoint(6, 0);
        QTest::newRow("2: 5 -> 2, 7 -> 4") << g << 2.0 << g + QPoint(5, 7) << g + QPoint(2, 4);
        QTest::newRow("2: left of origin, -3 -> -2") << g << 2.0 << g + QPoint(-3, -1) << g + QPoint(-2, 0);
        QTest::newRow("ratio 0 counts as 1") << g << 0.0 << g + QPoint(7, 9) << g + QPoint(7, 9);
        QTest::newRow("negative ratio counts as 1") << g << -2.0 << g + QPoint(7, 9) << g + QPoint(7, 9);
    }
    void mapping_table() {
        QFETCH(QPoint, origin);
        QFETCH(double, ratio);
        QFETCH(QPoint, physical);
        QFETCH(QPoint, logical);
        QCOMPARE(map_screen_px(physical.x(), physical.y(), origin, ratio), logical);
    }

    void rectangles_map_both_corners_and_refuse_empty_ones() {
        // The offscreen screen: origin 0, ratio 1.
        QCOMPARE(screen_px_to_qt_pos(100, 50), QPoint(100, 50));
        QCOMPARE(screen_rect_to_qt_rect(300, 200, 700, 500), QRect(300, 200, 400, 300));
        QCOMPARE(screen_rect_to_qt_rect(700, 500, 300, 200), QRect(300, 200, 400, 300));
        QVERIFY(!screen_rect_to_qt_rect(300, 200, 300, 500));  // no width (minimised)
        QVERIFY(!screen_rect_to_qt_rect(300, 200, 700, 200));  // no height
    }
};

QTEST_MAIN(ScreenMappingTest)
#include "screen_mapping_test.moc"
