/*
 * Checks the arithmetic and colour choices behind the cards without painting one: the pulse wave,
 * sizes scaled by the stored view scale, the minutes and seconds text, and the colours picked for
 * a card state. The first two run from tables, where a _data slot fills rows that the slot of the
 * same base name fetches by column name. The scaling test writes its settings into a temporary
 * data directory before it asks for a size.
 */
#include <QTest>

#include "config/config.h"
#include "overlay/cards/buff_widget.h"
#include "overlay/cards/card_painting.h"
#include "overlay/cards/view_scale.h"
#include "support/temp_data_dir.h"
#include "support/stored_config.h"

using namespace velmora;

class TestCardMath : public QObject {
    Q_OBJECT
  private slots:
    void pulse_wave_data() {
        QTest::addColumn<qint64>("t");
        QTest::addColumn<qint64>("period");
        QTest::addColumn<int>("expected");
        QTest::newRow("start") << qint64(0) << qint64(1100) << 120;
        // A quarter of the way through, the wave is midway between 120 and 255, at 187.5, which
        // comes out as 188; the way down mirrors it.
        QTest::newRow("quarter") << qint64(275) << qint64(1100) << 188;
        QTest::newRow("half") << qint64(550) << qint64(1100) << 255;
        QTest::newRow("three quarters") << qint64(825) << qint64(1100) << 188;
        QTest::newRow("next period") << qint64(1100) << qint64(1100) << 120;
        QTest::newRow("zero period") << qint64(123) << qint64(0) << 255;
        QTest::newRow("negative period") << qint64(123) << qint64(-5) << 255;
    }
    void pulse_wave() {
        QFETCH(qint64, t);
        QFETCH(qint64, period);
        QFETCH(int, expected);
        QCOMPARE(velmora::pulse_wave(t, period, 120, 255), expected);
    }

    void vget_scales_with_ties_to_even_data() {
        QTest::addColumn<QVariant>("scale");
        QTest::addColumn<int>("tile");
        // 74 * 0.75 is 55.5 and rounds to 56 under either rule. Only the 125 row tells
        // ties-to-even (92) from rounding halves up (93).
        QTest::newRow("75") << QVariant(75) << 56;
        QTest::newRow("100") << QVariant(100) << 74;
        QTest::newRow("125 (92.5 -> 92)") << QVariant(125) << 92;
        QTest::newRow("150") << QVariant(150) << 111;
        QTest::newRow("175 (129.5 -> 130)") << QVariant(175) << 130;
        QTest::newRow("300 clamps to 200") << QVariant(300) << 148;
        QTest::newRow("10 clamps to 50") << QVariant(10) << 37;
        // Text that is not a number acts like a scale of 100, while numeric text is converted and
        // used.
        QTest::newRow("not a number") << QVariant(QStringLiteral("big")) << 74;
        QTest::newRow("numeric text") << QVariant(QStringLiteral("150")) << 111;
    }
    void vget_scales_with_ties_to_even() {
        QFETCH(QVariant, scale);
        QFETCH(int, tile);
        testing::TempDataDir tmp;
        // Text rows are stored as text, since toInt() would turn "big" into 0 before vget sees it.
        if (scale.typeId() == QMetaType::QString)
            set_stored("view_scale", ss(scale.toString()));
        else
            set_stored("view_scale", scale.toInt());
        QCOMPARE(vget(QStringLiteral("view_tile"), 74), tile);
        set_stored("view_tile", "x");  // a non-number falls back to the default
        // The fallback 74 is scaled as well, so the expected tile stays the same, for example 92
        // at 125.
        QCOMPARE(vget(QStringLiteral("view_tile"), 74), tile);
    }

    void fmt_table() {
        QCOMPARE(BuffWidget::fmt(0), QStringLiteral("0:00"));
        QCOMPARE(BuffWidget::fmt(75), QStringLiteral("1:15"));
        QCOMPARE(BuffWidget::fmt(1800), QStringLiteral("30:00"));
        // Minutes do not roll over into hours, and negative seconds show as zero.
        QCOMPARE(BuffWidget::fmt(3600), QStringLiteral("60:00"));
        QCOMPARE(BuffWidget::fmt(-3), QStringLiteral("0:00"));
    }

    void colour_table() {
        // Three different alphas show which pulse field a colour took: 200 returns in the orange
        // frame, 100 in its glow and 150 in the green glow.
        const CardPulse pulse{200, 100, 150};
        // Click timers never take the alert style.
        CardColors c = card_colors({true, true, false, true}, pulse);
        QCOMPARE(c.outline, QColor(230, 190, 80, 220));
        QCOMPARE(c.outline_width, 1.8);
        QVERIFY(!c.frame.isValid() && !c.glow.isValid());
        QCOMPARE(c.time, QColor(255, 215, 120, 250));
        c = card_colors({true, true, true, false}, pulse);
        QCOMPARE(c.outline, QColor(255, 215, 120, 240));
        // With the second flag off the outline is grey and thinner, even though the third flag,
        // which brightened it above, is still on.
        c = card_colors({true, false, true, false}, pulse);
        QCOMPARE(c.outline, QColor(120, 140, 160, 220));
        QCOMPARE(c.outline_width, 1.4);
        QCOMPARE(c.title, QColor(210, 214, 220, 225));
        // Hotkey timers.
        c = card_colors({false, false, false, true}, pulse);
        QCOMPARE(c.frame, QColor(88, 96, 110, 210));
        QVERIFY(!c.glow.isValid());
        c = card_colors({false, true, false, true}, pulse);
        QCOMPARE(c.frame, QColor(255, 145, 0, 200));
        QCOMPARE(c.glow, QColor(255, 145, 0, 100));
        QCOMPARE(c.title, QColor(255, 255, 255, 255));
        c = card_colors({false, true, false, false}, pulse);
        QVERIFY(!c.frame.isValid());
        QCOMPARE(c.glow, QColor(170, 255, 170, 150));
        QCOMPARE(c.outline, QColor(70, 80, 90, 200));
    }
};

QTEST_MAIN(TestCardMath)
#include "test_card_math.moc"
