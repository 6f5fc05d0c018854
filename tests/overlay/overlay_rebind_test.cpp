/*
 * Rebinds hotkey timers while their cards are live and checks that the same card object carries on
 * under its new key. A test stores records, starts the view through OverlayFixture, spawns cards
 * by key and then calls rebind(), which changes the config and the view in turn. Time passes
 * through direct tick() calls, one second each, so no test waits for a real countdown.
 */
#include "overlay_test_fixture.h"

#include "config/config_owner.h"
#include "support/stored_config.h"

#include <QMenu>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

namespace {

// The settings row's rebind: the record moves first, then the view follows.
void rebind(Overlay& overlay, const QString& from, const QString& to) {
    // QVERIFY returns from this helper alone: after a refused config change the view is left
    // unbound from the new key, and the calling test runs on with its failure recorded.
    QVERIFY(config().rebind_hotkey_timer(from, to));
    overlay.rebind_dynamic(from, to);
}

// Keeps the layout's order. isVisibleTo() asks whether a card would show if the overlay did, so
// the result holds even while the overlay itself is hidden.
QList<DynamicBuff*> shown_hotkey_cards(Overlay& overlay) {
    QList<DynamicBuff*> cards;
    for (QWidget* w : overlay.cards().cards_in_layout_order())
        if (auto* c = qobject_cast<DynamicBuff*>(w); c && c->isVisibleTo(&overlay)) cards << c;
    return cards;
}

}  // namespace

class OverlayRebindTest : public QObject {
    Q_OBJECT
  private slots:
    void rebound_card_keeps_its_place_among_equal_times();
    void rebound_card_leaves_under_its_new_key_data();
    void rebound_card_leaves_under_its_new_key();
    void card_rebound_during_the_pause_runs_again_at_the_resume();
};

void OverlayRebindTest::rebound_card_keeps_its_place_among_equal_times() {
    OverlayFixture f;
    set_stored("dynamic_buffs", Json{{"F1", hotkey_record("a", 30)},
                                     {"F2", hotkey_record("b", 30)},
                                     {"F3", hotkey_record("c", 30)}});
    f.start();
    for (const char* k : {"F1", "F2", "F3"}) f.overlay->spawn_dynamic_slot(k);
    const QList<DynamicBuff*> before = shown_hotkey_cards(*f.overlay);
    QCOMPARE(before.size(), 3);
    rebind(*f.overlay, "F1", "Alt+WheelUp");
    // The config puts a moved record behind the others, so an order taken from the records would
    // read F2, F3, Alt+WheelUp. With all three at 30 seconds, nothing but the kept order can put
    // the card first.
    QCOMPARE(f.overlay->cards().dynamic_order(), (QStringList{"Alt+WheelUp", "F2", "F3"}));
    // The next rebuild (any start, restart or settings change) sorts them again.
    f.overlay->update_view_rendering();
    QCOMPARE(shown_hotkey_cards(*f.overlay), before);
    QCOMPARE(f.overlay->cards().dynamic_card("Alt+WheelUp"), before[0]);
    QVERIFY(!f.overlay->cards().has_dynamic("F1"));
}

void OverlayRebindTest::rebound_card_leaves_under_its_new_key_data() {
    QTest::addColumn<bool>("from_menu");
    QTest::newRow("at zero") << false;
    QTest::newRow("타이머 제거") << true;
}

// Its removal has to find it under the key it carries now.
void OverlayRebindTest::rebound_card_leaves_under_its_new_key() {
    QFETCH(bool, from_menu);
    OverlayFixture f;
    set_stored("dynamic_buffs",
               Json{{"F1", hotkey_record("a", 3)}, {"F2", hotkey_record("b", 30)}});
    f.start();
    f.overlay->spawn_dynamic_slot("F1");
    f.overlay->spawn_dynamic_slot("F2");
    QPointer<DynamicBuff> card = f.overlay->cards().dynamic_card("F1");
    card->tick();
    rebind(*f.overlay, "F1", "Shift+WheelUp");
    QCOMPARE(f.overlay->cards().dynamic_card("Shift+WheelUp"), card.data());
    QCOMPARE(card->hotkey, QStringLiteral("Shift+WheelUp"));
    if (from_menu) {
        card->card_menu()->actions().first()->trigger();
    } else {
        // The timer lasts 3 seconds and one was spent before the rebind, so these two ticks take
        // it from 2 to 0.
        card->tick();
        card->tick();
    }
    QCOMPARE(f.overlay->cards().dynamic_keys(), QStringList{"F2"});
    QCOMPARE(f.overlay->cards().dynamic_order(), QStringList{"F2"});
    QCOMPARE(shown_hotkey_cards(*f.overlay).size(), 1);
    // No event loop runs here, so deferred deletes have to be flushed by hand before the QPointer
    // can show that the card is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(card.isNull());
}

void OverlayRebindTest::card_rebound_during_the_pause_runs_again_at_the_resume() {
    OverlayFixture f;
    set_stored("dynamic_buffs",
               Json{{"F1", hotkey_record("a", 30)}, {"F2", hotkey_record("b", 30)}});
    f.start();
    f.overlay->spawn_dynamic_slot("F1");
    f.overlay->spawn_dynamic_slot("F2");
    DynamicBuff* card = f.overlay->cards().dynamic_card("F1");
    DynamicBuff* paused_before = f.overlay->cards().dynamic_card("F2");
    for (int i = 0; i < 5; ++i) card->tick();
    // F2 is paused by hand before the global pause, so the resume has to tell the two kinds of
    // pause apart.
    paused_before->pause_toggle();
    f.overlay->pause_control().set_global_pause(true);
    rebind(*f.overlay, "F1", "F9");
    rebind(*f.overlay, "F2", "F10");
    QVERIFY(!card->running);
    f.overlay->pause_control().set_global_pause(false);
    QVERIFY(card->running);
    QVERIFY(card->timer->isActive());
    card->tick();
    // Five ticks left 25 of 30; the pause and the rebind took nothing, and this one tick makes 24.
    QCOMPARE(card->remaining, 24);
    // What the player had paused himself stays paused.
    QVERIFY(!paused_before->running);
}

QTEST_MAIN(OverlayRebindTest)
#include "overlay_rebind_test.moc"
