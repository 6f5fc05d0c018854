/*
 * Checks the arithmetic that keeps the view window on a screen, with plain numbers and no window.
 * A position is turned into the ratio of the window's centre within an area, the ratio is turned
 * back into a position for another window size or area, and the result is clamped and rounded to
 * whole pixels. The clamp cases come from a data table, while the others are written out as single
 * comparisons.
 */
#include "overlay/placement_math.h"

#include <QtTest>

using namespace velmora;

class PlacementMathTest : public QObject {
    Q_OBJECT
private slots:
    void rounding_and_floor_division();
    void clamp_keeps_window_inside_data();
    void clamp_keeps_window_inside();
    void ratio_round_trip();
    void empty_area_has_no_ratio();
};

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The division rounds towards minus
// infinity: -7 / 2 is -4 here, where the C++ operator would give -3.
void PlacementMathTest::rounding_and_floor_division() {
    QCOMPARE(round_half_even(2.5), 2);
    QCOMPARE(round_half_even(3.5), 4);
    QCOMPARE(round_half_even(-0.5), 0);
    QCOMPARE(round_half_even(-1.5), -2);
    QCOMPARE(round_half_even(1.4999), 1);
    QCOMPARE(floor_div(7, 2), 3);
    QCOMPARE(floor_div(-7, 2), -4);
    QCOMPARE(floor_div(-6, 2), -3);
    QCOMPARE(floor_div(7, -2), -4);
    QCOMPARE(floor_div(-1, 2), -1);
}

void PlacementMathTest::clamp_keeps_window_inside_data() {
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QPoint>("expected");
    const QRectF area(0, 0, 1280, 760);
    QTest::newRow("inside") << QPointF(300, 200) << QSize(74, 74) << area << QPoint(300, 200);
    // The largest position is the area less the window: 1280 - 74 = 1206 and 760 - 74 = 686.
    QTest::newRow("past right/bottom") << QPointF(1250, 750) << QSize(74, 74) << area << QPoint(1206, 686);
    QTest::newRow("negative") << QPointF(-20, -5) << QSize(74, 74) << area << QPoint(0, 0);
    // With 900 in an area of 760 the largest y would be -140. The top edge wins, so the upper part
    // of the window stays visible.
    QTest::newRow("taller than area pins to top") << QPointF(10, 300) << QSize(74, 900) << area << QPoint(10, 0);
    QTest::newRow("half to even down") << QPointF(100.5, 200.5) << QSize(10, 10) << area << QPoint(100, 200);
    QTest::newRow("half to even up") << QPointF(101.5, 3.5) << QSize(10, 10) << area << QPoint(102, 4);
    QTest::newRow("second monitor") << QPointF(1200, 100) << QSize(74, 74) << QRectF(1280, 0, 1920, 1040)
                                    << QPoint(1280, 100);
    // A size of 0 is taken as 1, which keeps the position on the last pixel, 1279, and not one
    // past it.
    QTest::newRow("zero size counts as 1") << QPointF(2000, 2000) << QSize(0, 0) << area << QPoint(1279, 759);
}

void PlacementMathTest::clamp_keeps_window_inside() {
    QFETCH(QPointF, pos);
    QFETCH(QSize, size);
    QFETCH(QRectF, area);
    QFETCH(QPoint, expected);
    QCOMPARE(clamp_overlay_pos(pos.x(), pos.y(), size.width(), size.height(), area), expected);
}

void PlacementMathTest::ratio_round_trip() {
    const QRectF area(100, 50, 1000, 500);
    // The centre is 563 + 37 = 600 and 263 + 37 = 300, so the ratios are (600 - 100) / 1000 and
    // (300 - 50) / 500, both 0.5.
    const auto r = overlay_center_ratio(563, 263, 74, 74, area);
    QVERIFY(r.has_value());
    QCOMPARE(r->rx, 0.5);
    QCOMPARE(r->ry, 0.5);
    // A taller window around the same centre.
    const QPointF p = overlay_pos_for_ratio(*r, 74, 222, area);
    // The centre stays at y 300 and half of 222 is 111, so the top moves up to 189.
    QCOMPARE(p, QPointF(563, 189));
    // A DPI change shrinks the logical area: the ratio keeps the relative place.
    const QRectF small(0, 0, 853.333, 506.667);
    // 0.25 * 853.333 - 37 is about 176.3, and 0.75 * 506.667 - 37 is about 343.
    const QPointF q = overlay_pos_for_ratio(OverlayRatio{0.25, 0.75}, 74, 74, small);
    QCOMPARE(clamp_overlay_pos(q.x(), q.y(), 74, 74, small), QPoint(176, 343));
    // A centre outside the area is held to the range 0 to 1 on each axis.
    const auto clamped = overlay_center_ratio(5000, -300, 74, 74, area);
    QCOMPARE(clamped->rx, 1.0);
    QCOMPARE(clamped->ry, 0.0);
    // The centre 0.5 in a width of 3 is 0.1666..., and the ratio is rounded to six decimals.
    QCOMPARE(overlay_center_ratio(0, 0, 1, 1, QRectF(0, 0, 3, 3))->rx, 0.166667);
}

void PlacementMathTest::empty_area_has_no_ratio() {
    // A width of 0 would be the divisor of the ratio, so the result is empty.
    QVERIFY(!overlay_center_ratio(0, 0, 10, 10, QRectF(0, 0, 0, 100)).has_value());
}

QTEST_APPLESS_MAIN(PlacementMathTest)
#include "placement_math_test.moc"
