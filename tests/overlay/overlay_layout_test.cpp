/*
 * Drives a whole overlay under Qt Test and checks what becomes of its cards: order, window size,
 * restarts, edits, removal, open menus and the closing of the view. A test builds an
 * OverlayFixture, writes records with set_stored, calls start() and then acts as a key, a click or
 * the settings would. Results are read from the cards, from CFG and from the fixture's log of
 * sounds. Card seconds are played by calling tick() directly, so no test sits through a countdown.
 * Config changed after start() is followed by the call that applies it, such as
 * update_fixed_runtime or rebuild_fixed_widgets.
 */
#include "overlay_test_fixture.h"

#include "audio/sound_api.h"
#include "input/key_poller.h"
#include "support/fake_desktop.h"
#include "support/stored_config.h"

#include <QMenu>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills a table
// for the slot of the same name, which then runs once per row.
class OverlayLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void cards_are_ordered_by_time_left_data();
    void cards_are_ordered_by_time_left();
    void restart_keeps_name_and_volume();
    void nothing_starts_when_blocked_data();
    void nothing_starts_when_blocked();
    void click_timer_duration_edit();
    void deleting_click_timer_stops_its_sound();
    void finished_hotkey_card_is_removed();
    void all_groups_off_hides_window();
    void close_view_keeps_wish();
    void first_start_keeps_stored_corner();
    void removed_cards_stop_at_once_data();
    void removed_cards_stop_at_once();
    void card_reaching_zero_under_its_open_menu();
    void closing_the_view_keeps_input_until_the_quit();
};

void OverlayLayoutTest::first_start_keeps_stored_corner() {
    OverlayFixture f;
    set_stored("pos", Json::array({300, 200}));
    f.start();
    QTest::qWait(120);  // the two deferred placements
    QCOMPARE(f.overlay->pos(), QPoint(300, 200));
    // Only "pos" was stored, so the anchor array is something the start itself must have written.
    QVERIFY(CFG["pos_anchor_ratio"].is_array());
    // Growing by a card keeps the centre: the top edge moves up by half a tile.
    set_stored("dynamic_buffs", Json{{"F1", hotkey_record("a", 30)}});
    // Read before the spawn and compared after another wait, since the window settles its place
    // with a delay.
    const int centre = f.overlay->geometry().center().y();
    f.overlay->spawn_dynamic_slot("F1");
    QTest::qWait(120);
    // One pixel of slack covers integer halving: a centre is a rounded coordinate, and half of an
    // odd tile height is not a whole number.
    QVERIFY(qAbs(f.overlay->geometry().center().y() - centre) <= 1);
    QVERIFY(f.overlay->y() < 200);
}

void OverlayLayoutTest::cards_are_ordered_by_time_left_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("vertical") << "vertical";
    QTest::newRow("horizontal") << "horizontal";
}

void OverlayLayoutTest::cards_are_ordered_by_time_left() {
    QFETCH(QString, mode);
    OverlayFixture f;
    set_stored("layout_mode", ss(mode));
    // The record made with false must not take a place: the stopwatch, "a" and three hotkey cards
    // give the five visible widgets expected below, without "b".
    set_stored("fixed_buffs", Json::array({click_record("a", "첫째", 60), click_record("b", "둘째", 60, false)}));
    // F2 and F3 tie at 10 s, which pins the order of equal cards as well: F2 stays ahead of F3,
    // and F1 with 50 s goes last although it is spawned first.
    set_stored("dynamic_buffs", Json{{"F1", hotkey_record("긴것", 50)},
                                     {"F2", hotkey_record("짧은1", 10)},
                                     {"F3", hotkey_record("짧은2", 10)}});
    f.start();
    for (const char* k : {"F1", "F2", "F3"}) f.overlay->spawn_dynamic_slot(k);
    f.overlay->cards().recalc();
    QList<QWidget*> shown;
    // isVisibleTo asks whether the card would show if the overlay did, so the check works without
    // the window being on screen.
    for (QWidget* w : f.overlay->cards().cards_in_layout_order())
        if (w->isVisibleTo(f.overlay.get())) shown << w;
    QCOMPARE(shown.size(), 5);
    QCOMPARE(shown[0], static_cast<QWidget*>(f.overlay->cards().stopwatch()));
    QCOMPARE(shown[1], static_cast<QWidget*>(f.overlay->cards().fixed_card("a")));
    QCOMPARE(shown[2], static_cast<QWidget*>(f.overlay->cards().dynamic_card("F2")));
    QCOMPARE(shown[3], static_cast<QWidget*>(f.overlay->cards().dynamic_card("F3")));
    QCOMPARE(shown[4], static_cast<QWidget*>(f.overlay->cards().dynamic_card("F1")));
    // Tiles are square, so one width gives both dimensions. The window must be exactly five tiles
    // long, which leaves no gap for the hidden card "b".
    const int tile = f.overlay->cards().stopwatch()->width();
    if (mode == "vertical")
        QCOMPARE(f.overlay->size(), QSize(tile, 5 * tile));
    else
        QCOMPARE(f.overlay->size(), QSize(5 * tile, tile));
}

// A second press on a live card reads the duration anew but keeps the name and volume the card was
// created with. The record is therefore changed in all three fields between the two presses.
void OverlayLayoutTest::restart_keeps_name_and_volume() {
    OverlayFixture f;
    set_stored("dynamic_buffs", Json{{"Alt+J", hotkey_record("블레싱", 30)}, {"F2", hotkey_record("x", 20)}});
    f.start();
    // The spelling differs from the stored "Alt+J" on purpose: the card must still be found under
    // the stored form.
    f.overlay->spawn_dynamic_slot("alt+j");
    f.overlay->spawn_dynamic_slot("F2");
    DynamicBuff* card = f.overlay->cards().dynamic_card("Alt+J");
    QVERIFY(card);
    // Runs the card down from 30 to 5, so that the restart to 40 cannot be mistaken for an
    // untouched value.
    for (int i = 0; i < 25; ++i) card->tick();
    QCOMPARE(card->remaining, 5);
    Json buffs = CFG["dynamic_buffs"];
    buffs["Alt+J"]["name"] = "바뀐이름";
    buffs["Alt+J"]["vol"] = 10;
    buffs["Alt+J"]["duration"] = 40;
    set_stored("dynamic_buffs", buffs);
    f.overlay->spawn_dynamic_slot("Alt+J");
    QCOMPARE(f.overlay->cards().dynamic_card("Alt+J"), card);  // same card, restarted
    QCOMPARE(card->remaining, 40);
    QCOMPARE(card->name, QStringLiteral("블레싱"));
    QCOMPARE(card->sound_vol, 100);
    // Re-sorted: F2 (20 s) now comes before Alt+J (40 s).
    const auto order = f.overlay->cards().cards_in_layout_order();
    QVERIFY(order.indexOf(f.overlay->cards().dynamic_card("F2")) < order.indexOf(card));
}

void OverlayLayoutTest::nothing_starts_when_blocked_data() {
    QTest::addColumn<QString>("blocker");
    QTest::newRow("global pause") << "pause";
    QTest::newRow("chat mode") << "chat";
    QTest::newRow("hotkeys disabled") << "disabled";
    QTest::newRow("no record") << "norecord";
}

void OverlayLayoutTest::nothing_starts_when_blocked() {
    QFETCH(QString, blocker);
    OverlayFixture f;
    set_stored("dynamic_buffs", Json{{"F1", hotkey_record("a", 30)}});
    f.start();
    // The blockers are applied after start(), one per row, so the overlay has to look at them when
    // the key arrives.
    if (blocker == "pause") f.overlay->pause_control().set_global_pause(true);
    if (blocker == "chat") f.status->chat = true;
    if (blocker == "disabled") set_stored("hotkeys_enabled", false);
    // In the "no record" row nothing is blocked; the pressed key simply has no entry in
    // dynamic_buffs.
    const QString key = blocker == "norecord" ? "F2" : "F1";
    f.overlay->spawn_dynamic_slot(key);
    QVERIFY(f.overlay->cards().dynamic_keys().isEmpty());
}

void OverlayLayoutTest::click_timer_duration_edit() {
    OverlayFixture f;
    set_stored("fixed_buffs", Json::array({click_record("a", "npc", 300)}));
    f.start();
    FixedBuff* card = f.overlay->cards().fixed_card("a");
    card->click_restart();
    QVERIFY(card->running);
    card->tick();
    QCOMPARE(card->remaining, 299);
    f.overlay->update_fixed_runtime("a");  // same duration: nothing changes
    QCOMPARE(card->remaining, 299);
    Json timers = CFG["fixed_buffs"];
    timers[0]["duration"] = 120;
    timers[0]["name"] = "새이름";
    set_stored("fixed_buffs", timers);
    f.overlay->update_fixed_runtime("a");
    // A changed duration restarts the count at the new value: 299 becomes 120, not 119 or a scaled
    // rest, and the card goes on running.
    QCOMPARE(card->remaining, 120);
    QCOMPARE(card->duration, 120);
    QVERIFY(card->running && card->timer->isActive());
    QCOMPARE(card->name, QStringLiteral("새이름"));
    timers[0]["duration"] = 0;  // cards use at least 1 s
    set_stored("fixed_buffs", timers);
    f.overlay->update_fixed_runtime("a");
    QCOMPARE(card->duration, 1);
}

void OverlayLayoutTest::deleting_click_timer_stops_its_sound() {
    OverlayFixture f;
    set_stored("fixed_buffs", Json::array({click_record("a", "npc", 300), click_record("b", "둘", 300)}));
    f.start();
    // The tag has to be copied now, because the card it belongs to is gone after the rebuild.
    const QString tag = f.overlay->cards().fixed_card("a")->_sound_tag;
    set_stored("fixed_buffs", Json::array({click_record("b", "둘", 300)}));
    f.overlay->rebuild_fixed_widgets();
    QVERIFY(!f.overlay->cards().has_fixed("a"));
    QCOMPARE(f.overlay->cards().fixed_order(), QStringList{"b"});
    QVERIFY(f.sound.stops.contains(tag));
}

void OverlayLayoutTest::finished_hotkey_card_is_removed() {
    OverlayFixture f;
    set_stored("dynamic_buffs", Json{{"F1", hotkey_record("a", 2)}});
    f.start();
    f.overlay->spawn_dynamic_slot("F1");
    // A QPointer turns null when its object is deleted, which lets the test tell "removed from the
    // cards" from "destroyed".
    QPointer<DynamicBuff> card = f.overlay->cards().dynamic_card("F1");
    card->tick();
    card->tick();
    QVERIFY(!f.overlay->cards().has_dynamic("F1"));
    // Delivers pending deleteLater() calls here, as no event loop is running that would do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(card.isNull());
    f.overlay->cards().gc_tick();  // nothing left to clean
    QVERIFY(f.overlay->cards().dynamic_keys().isEmpty());
}

void OverlayLayoutTest::all_groups_off_hides_window() {
    OverlayFixture f;
    f.start();
    f.overlay->show();
    // With the three groups off there is nothing left to draw, so the window itself has to hide,
    // not stay as an empty frame.
    for (const char* k : {"view_show_stopwatch", "view_show_fixed", "view_show_dynamic"}) set_stored(k, false);
    f.overlay->update_view_rendering();
    QVERIFY(!f.overlay->isVisible());
    set_stored("view_show_stopwatch", true);
    f.overlay->update_view_rendering();
    QVERIFY(f.overlay->cards().stopwatch()->isVisibleTo(f.overlay.get()));
}

void OverlayLayoutTest::close_view_keeps_wish() {
    OverlayFixture f;
    f.start();
    f.overlay->show();
    // The context menu runs its own event loop inside sendEvent below, so the key press that ends
    // it must be scheduled beforehand. Without it the call would not return.
    QTimer::singleShot(50, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("설정"));
        menu->setActiveAction(menu->actions()[2]);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(5, 5), f.overlay->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(f.overlay.get(), &ev);
    QVERIFY(!f.overlay->isVisible());
    // Closing through the menu hides the window but leaves the stored wish at true, so the two
    // must not be tied together.
    QCOMPARE(CFG["overlay_view_visible"].get<bool>(), true);
}

void OverlayLayoutTest::removed_cards_stop_at_once_data() {
    QTest::addColumn<bool>("fixed");
    QTest::newRow("click timer deleted in the settings") << true;
    QTest::newRow("hotkey card removed") << false;
}

// A removed card is out of service at once: its 1 s timer is stopped before
// the deferred deletion, so a last tick can never end it with a sound.
void OverlayLayoutTest::removed_cards_stop_at_once() {
    QFETCH(bool, fixed);
    OverlayFixture f;
    set_stored("fixed_buffs", Json::array({click_record("npc1", "NPC 버프", 60)}));
    set_stored("dynamic_buffs", Json{{"F1", hotkey_record("블레싱", 60)}});
    // Both end sounds are set so that a card wrongly running out would leave "end.mp3" in the
    // sound log.
    set_stored("fixed_end_sound", "end.mp3");
    set_stored("dynamic_end_sound", "end.mp3");
    f.start();
    QPointer<BuffWidget> card;
    if (fixed) {
        card = f.overlay->cards().fixed_card("npc1");
        // A click timer stands idle until it is clicked, while a hotkey card counts from its
        // spawn.
        card->click_restart();
    } else {
        f.overlay->cards().spawn_dynamic("F1");
        card = f.overlay->cards().dynamic_card("F1");
    }
    QVERIFY(card && card->timer->isActive());
    // One second left makes the next tick the final one, the case in which a late tick would do
    // harm.
    card->remaining = 1;
    if (fixed) {
        set_stored("fixed_buffs", Json::array());
        f.overlay->rebuild_fixed_widgets();
    } else {
        f.overlay->remove_dynamic_by_key("F1");
    }
    QVERIFY(card);  // deleted later, not yet
    QVERIFY(!card->timer->isActive());
    // Stopping a timer does not take back a timeout already under way. Emitting the signal by hand
    // stands for that case, and the card must ignore it: remaining stays 1.
    QMetaObject::invokeMethod(card->timer, "timeout");  // a tick already on its way
    QCOMPARE(card->remaining, 1);
    for (const auto& p : f.sound.plays) QVERIFY(p.value != "end.mp3");
    QTRY_VERIFY(card.isNull());
}

// A hotkey card whose own context menu is open when it reaches zero: the menu
// closes, the card goes once the menu has returned, and the program runs on.
void OverlayLayoutTest::card_reaching_zero_under_its_open_menu() {
    OverlayFixture f;
    set_stored("dynamic_buffs", Json{{"F1", hotkey_record("블레싱", 30)}});
    f.start();
    f.overlay->show();
    f.overlay->cards().spawn_dynamic("F1");
    QPointer<DynamicBuff> card = f.overlay->cards().dynamic_card("F1");
    QVERIFY(card);
    QVERIFY(QTest::qWaitForWindowExposed(f.overlay.get()));
    bool menu_was_open = false;
    // Queued before the mouse press, because the press opens the menu and returns only when it has
    // closed. The lambda thus runs inside the menu's loop.
    QTimer::singleShot(0, [&] {
        menu_was_open = card && QApplication::activePopupWidget() == card->menu;
        card->remaining = 1;
        card->tick();  // reaches zero with the menu still running
    });
    QTimer::singleShot(3000, [] {  // only if the menu stayed open
        if (auto* m = QApplication::activePopupWidget()) m->close();
    });
    QTest::mousePress(card, Qt::RightButton, {}, QPoint(5, 5));
    QVERIFY(menu_was_open);
    QVERIFY(!QApplication::activePopupWidget());
    // The card is out of the list as soon as the press returns, but its destruction may follow
    // later, hence the retrying check after it.
    QVERIFY(!f.overlay->cards().has_dynamic("F1"));
    QTRY_VERIFY(card.isNull());
    // Still working: the key starts a fresh card.
    f.overlay->cards().spawn_dynamic("F1");
    QVERIFY(f.overlay->cards().has_dynamic("F1"));
}

// Closing the view window (the window manager's close, or "뷰창 종료") is not
// the program's end: keys, wheel and effects run on until the quit.
void OverlayLayoutTest::closing_the_view_keeps_input_until_the_quit() {
    // Declared before the fixture, so it is destroyed after it and the overlay has its desktop
    // until its own end.
    ScopedFakeDesktop desk;
    OverlayFixture f;
    f.start();
    Overlay& o = *f.overlay;
    o.show();
    QVERIFY(o.key_poller() && o.wheel_hook());
    QVERIFY(o.close());
    QVERIFY(!o.isVisible());
    QVERIFY(o.key_poller()->is_active());
    QVERIFY(desk->wheel_running());
    QVERIFY(o.cards().effects_running());
    o.show_view();
    QVERIFY(o.isVisible());

    // quit() has no effect without a running event loop, so it is queued and exec() is entered to
    // receive it. The overlay still exists afterwards and can be asked what it stopped.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    QVERIFY(!o.key_poller()->is_active());
    QVERIFY(!desk->wheel_running());
    QVERIFY(!o.cards().effects_running());
}

// The .moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(OverlayLayoutTest)
#include "overlay_layout_test.moc"
