// The card keeps images of its layers between paints: what it shows must be
// what a freshly built card in the same state shows, after any sequence of
// changes; and the effects tick repaints only cards whose pulse moves.
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTest>
#include <QTimer>

#include "base/app_paths.h"
#include "config/config.h"
#include "overlay/cards/card_host.h"
#include "overlay/cards/card_layers.h"
#include "overlay/cards/card_painting.h"
#include "overlay/cards/drag_background_panel.h"
#include "overlay/cards/dynamic_buff.h"
#include "overlay/cards/fixed_buff.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

using namespace velmora;

namespace {

Json rec(const char* name, int duration, int alert_sec, const char* icon) {
    Json r = Json::object();
    r["name"] = name;
    r["duration"] = duration;
    r["alert_sec"] = alert_sec;
    r["icon"] = icon;
    r["id"] = "1";
    return r;
}

// The image is cleared first because a new QImage holds undefined pixels, which would make equal
// cards compare as different. DrawChildren without the background flag leaves out the widget's
// window background.
QImage render(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// The values the comparison varies between paints; the pulse phase comes from the clock instead.
struct State {
    int remaining;
    bool running;
    bool hover;
    const char* name;
};

// Writes the fields directly, without ticks or restarts. A card that keeps images must therefore
// notice in its next paint that they no longer fit.
void apply(BuffWidget& card, const State& s) {
    card.remaining = s.remaining;
    card.running = s.running;
    card._hover = s.hover;
    card.name = QString::fromUtf8(s.name);
}

class PaintCounter : public QObject {
  public:
    int paints = 0;
    // Returning false passes the event on, so the card still paints as usual while it is being
    // counted.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A window hosting cards, with the shared effects tick on or off.
class EffectsHost : public QWidget, public CardHost {
  public:
    // Set before the card is built; it decides whether a card can leave its repaint to the effects
    // frame.
    bool effects = true;
    qint64 shared_fx_elapsed_ms() const override { return 0; }
    bool effects_running() const override { return effects; }
    void show_settings() override {}
};

}  // namespace

class TestCardLayers : public QObject {
    Q_OBJECT
  private slots:
    // Gives Qt a font to use where Malgun Gothic is not installed, so that Korean names can still
    // be drawn.
    void initTestCase() { QFont::insertSubstitution("Malgun Gothic", "NanumGothic"); }

    void a_reused_card_looks_like_a_fresh_one_data() {
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QString>("icon");
        QTest::newRow("hotkey card, icon") << false << "npc.png";
        QTest::newRow("hotkey card, clock glyph") << false << "";
        QTest::newRow("click card, icon") << true << "npc.png";
    }
    // One card goes through all states and keeps its images, while a new card is built for each
    // comparison. Any pixel that differs means the reused card showed an outdated layer.
    void a_reused_card_looks_like_a_fresh_one() {
        QFETCH(bool, fixed);
        QFETCH(QString, icon);
        testing::TempDataDir tmp;
        QDir().mkpath(paths().ICON_DIR);
        QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/program/icons/npc.png"),
                    paths().ICON_DIR + QStringLiteral("/npc.png"));
        testing::FakeClock clock(1'000'000);
        // Keeps the bytes alive for as long as make() uses the pointer into them; a temporary
        // would be gone after its own statement.
        const QByteArray icon_name = icon.toUtf8();
        auto make = [&]() -> std::unique_ptr<BuffWidget> {
            const Json r = rec("블레싱", 120, 10, icon_name.constData());
            if (fixed) return std::make_unique<FixedBuff>(ClickTimer::from_json(r));
            return std::make_unique<DynamicBuff>(HotkeyTimer::from_json(r));
        };
        // Neighbouring states mostly differ in one respect: 95 to 94 changes the time, then the
        // pointer hovers, 7 enters the alert window of 10 s, and then the card is paused. The last
        // two change the name and reach 3599 s, the longest time below an hour.
        const QList<State> states = {
            {95, true, false, "블레싱"},  {94, true, false, "블레싱"},
            {94, true, true, "블레싱"},   {7, true, false, "블레싱"},
            {7, false, false, "블레싱"},  {64, true, false, "어질리티 速度增加 긴 이름"},
            {3599, true, true, "어질리티"},
        };
        auto reused = make();
        // Stopped so that the count changes through apply() alone.
        reused->timer->stop();
        // Several pulse phases: the shared ring images differ by alpha.
        for (qint64 step : {0, 275, 275, 350}) {
            // The steps add up: the states are drawn at 0, 275, 550 and 900 ms after the start.
            clock.advance(step);
            const qint64 t = clock.monotonic();
            for (const State& s : states) {
                apply(*reused, s);
                // A new card has no layers of its own yet, but images shared between cards may
                // remain from earlier paints. The test with clear_shared() covers those.
                auto fresh = make();
                fresh->timer->stop();
                apply(*fresh, s);
                const QImage a = render(*reused);
                const QImage b = render(*fresh);
                QVERIFY2(a == b, qPrintable(QStringLiteral("state %1 s, running %2, hover %3, t %4")
                                                .arg(s.remaining)
                                                .arg(s.running)
                                                .arg(s.hover)
                                                .arg(t)));
            }
        }
        // The time text follows the seconds.
        apply(*reused, states[0]);
        const QImage at95 = render(*reused);
        apply(*reused, states[1]);
        // Without this check, two cards that both failed to draw the time would still count as
        // equal.
        QVERIFY(render(*reused) != at95);
    }

    // All three cards get the same effects update, but only the running hotkey card may repaint.
    // The click card is running as well, so it is its kind and not an idle state that keeps it
    // still.
    void the_effects_tick_repaints_only_pulsing_cards() {
        testing::TempDataDir tmp;
        QWidget host;
        FixedBuff click(ClickTimer::from_json(rec("블레싱", 120, 10, "")), &host);
        DynamicBuff running(HotkeyTimer::from_json(rec("블레싱", 120, 10, "")), &host);
        DynamicBuff paused(HotkeyTimer::from_json(rec("블레싱", 120, 10, "")), &host);
        running.move(80, 0);
        paused.move(160, 0);
        click.click_restart();
        paused.pause_toggle();
        host.resize(240, 80);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Repaints asked for while the cards were set up go first.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        PaintCounter c_click, c_running, c_paused;
        // Installed after the pending events are processed, so the first paints of the new window
        // are not counted.
        click.installEventFilter(&c_click);
        running.installEventFilter(&c_running);
        paused.installEventFilter(&c_paused);
        for (BuffWidget* card : {static_cast<BuffWidget*>(&click), static_cast<BuffWidget*>(&running),
                                 static_cast<BuffWidget*>(&paused)})
            card->fx_update();
        // An update request is carried out later by the event loop, so this waits for the paint.
        // Once it has arrived, the other two counters are checked for staying at zero.
        QTRY_VERIFY_WITH_TIMEOUT(c_running.paints > 0, 5000);
        QCOMPARE(c_click.paints, 0);
        QCOMPARE(c_paused.paints, 0);
        QVERIFY(running.pulse_animates());
        QVERIFY(!click.pulse_animates());
        QVERIFY(!paused.pulse_animates());
    }

    // Pulse alphas that scale to the same stroke alphas share one ring image:
    // whatever the cache holds, a card looks as if drawn with an empty cache.
    void a_ring_image_shared_by_pulse_phases_looks_as_drawn_afresh() {
        testing::TempDataDir tmp;
        testing::FakeClock clock(1'000'000);
        DynamicBuff card(HotkeyTimer::from_json(rec("블레싱", 120, 10, "")));
        card.click_restart();
        // The count must stay fixed while the clock walks through the phases, so that the phase is
        // all that changes.
        card.timer->stop();
        for (int remaining : {120, 10}) {  // the running glow, then the alert's
            // 10 equals the alert time of the record and so switches to the other glow.
            card.remaining = remaining;
            CardLayers::clear_shared();
            for (int t = 0; t < 1800; t += 7) {
                clock.advance(7);
                // The cache holds the ring from the previous phase, 7 ms earlier, which this paint
                // may reuse. The second render starts from an empty cache at the same clock time,
                // so a difference can only come from the reuse.
                const QImage warm = render(card);
                CardLayers::clear_shared();
                QVERIFY2(warm == render(card), qPrintable(QStringLiteral("%1 s, phase %2 ms").arg(remaining).arg(t)));
            }
        }
    }

    // A second of a pulsing card waits for the effects frame; any other card
    // repaints at once.
    void a_seconds_tick_repaints_only_what_the_effects_tick_will_not_data() {
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<bool>("effects");
        QTest::addColumn<bool>("repaints");
        QTest::newRow("hotkey card, effects running") << false << true << false;
        QTest::newRow("hotkey card, effects stopped") << false << false << true;
        QTest::newRow("click card, effects running") << true << true << true;
    }
    // A pulsing card is redrawn by the next effects frame anyway, so its tick asks for nothing.
    // With effects stopped, or on a card that does not pulse, no such frame will come and the tick
    // has to repaint.
    void a_seconds_tick_repaints_only_what_the_effects_tick_will_not() {
        QFETCH(bool, fixed);
        QFETCH(bool, effects);
        QFETCH(bool, repaints);
        testing::TempDataDir tmp;
        EffectsHost host;
        host.effects = effects;
        // Declared after the host and so destroyed before it. The other way round, the host would
        // delete its child and this pointer would delete it again.
        std::unique_ptr<BuffWidget> card;
        if (fixed)
            card = std::make_unique<FixedBuff>(ClickTimer::from_json(rec("블레싱", 120, 10, "")), &host);
        else
            card = std::make_unique<DynamicBuff>(HotkeyTimer::from_json(rec("블레싱", 120, 10, "")), &host);
        card->click_restart();
        // Leaves the explicit tick below as the one change to the count.
        card->timer->stop();
        host.resize(100, 100);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        PaintCounter paints;
        card->installEventFilter(&paints);
        const int before = card->remaining;
        card->tick();
        // The count goes on in all three rows; what varies is just the repaint.
        QCOMPARE(card->remaining, before - 1);
        // A missing paint cannot be waited for, so a fixed time is given in which a requested one
        // would arrive.
        QTest::qWait(100);
        QCOMPARE(paints.paints > 0, repaints);
    }

    // Cards replace every pixel of their squares, so the panel and the view
    // leave the squares out; the view's transparent style sheet must not
    // take that from them when it polishes them.
    void nothing_is_painted_beneath_a_card() {
        testing::TempDataDir tmp;
        QWidget view;
        DragBackgroundPanel panel(&view);
        panel.resize(200, 100);
        DynamicBuff card(HotkeyTimer::from_json(rec("블레싱", 120, 10, "")), panel.content);
        card.move(10, 10);
        view.resize(200, 100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // With this attribute Qt relies on the widget to fill its whole rectangle and does not
        // draw what lies behind it.
        QVERIFY(card.testAttribute(Qt::WA_OpaquePaintEvent));
        // The card sits inside panel.content, so its square has to be mapped into the panel's
        // coordinates before the two can be compared.
        const QRect square(card.mapTo(&panel, QPoint(0, 0)), card.size());
        QVERIFY(uncovered_region(&panel, QRegion(square)).isEmpty());
        // Nothing but the card's square is taken out: the rest of the panel must still be painted
        // by the panel itself.
        QCOMPARE(uncovered_region(&panel, QRegion(panel.rect())), QRegion(panel.rect()) - square);
        QCOMPARE(uncovered_region(&view, QRegion(view.rect())),
                 QRegion(view.rect()) - QRect(card.mapTo(&view, QPoint(0, 0)), card.size()));
        // The added blank alters the text of the style sheet but not its rules, which makes Qt
        // apply it again to the card.
        panel.content->setStyleSheet(panel.content->styleSheet() + QStringLiteral(" "));
        QCoreApplication::processEvents();
        QVERIFY(card.testAttribute(Qt::WA_OpaquePaintEvent));
        // A card its container cuts off leaves the cut part to the panel.
        panel.content->setFixedSize(card.x() + 30, card.y() + card.height());
        QCoreApplication::processEvents();
        // Mapped afresh because the resized content may have shifted within the panel.
        const QRect now(card.mapTo(&panel, QPoint(0, 0)), card.size());
        // The content ends 30 pixels to the right of the card's left edge, so a strip of that
        // width and the full height still covers the panel.
        const QRect shown(now.topLeft(), QSize(30, card.height()));
        QCOMPARE(uncovered_region(&panel, QRegion(now)), QRegion(now) - shown);
        card.hide();
        // A hidden card paints nothing, so its whole square falls back to the panel.
        QCOMPARE(uncovered_region(&panel, QRegion(square)), QRegion(square));
    }
};

QTEST_MAIN(TestCardLayers)
#include "test_card_layers.moc"
