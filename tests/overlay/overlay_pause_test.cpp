/*
 * Checks how the overlay freezes and resumes, both by the global pause and by the automatic pause
 * that follows the status readout. Manual tests start cards, pause, act on them and compare what
 * runs after the resume; others cover toasts, the border mode, chat mode and the toggle keys.
 * Automatic tests build snapshots with signature(), ready_snapshot() and lost_snapshot() and feed
 * them one at a time through auto_pause_tick. Time is the fixture's clock, moved by hand, so the
 * stopwatch and the 200 ms steps are exact. An automatic test must first feed two equal ready
 * snapshots, or a loss pauses nothing.
 */
#include "overlay_test_fixture.h"

#include "overlay/cards/hotkey_border_overlay.h"
#include "overlay/cards/outline_label.h"
#include "platform/null/null_desktop.h"
#include "support/stored_config.h"

#include <QDialog>
#include <QtTest>

#include <algorithm>

using namespace velmora;
using namespace velmora::testing;

namespace {

// The game is in front or not, as the test says.
class ForegroundDesktop : public platform::NullDesktop {
public:
    // Tests flip this through a raw pointer while the desktop is installed; the next foreground
    // query sees the change.
    bool game_in_front = true;
    bool can_track_foreground() const override { return true; }
    // The ids run straight through the lookups below: window 100 is its own root and has process
    // id 100, which yields the game's image name, while 200 ends at another program.
    platform::WindowId foreground_window() override { return game_in_front ? 100 : 200; }
    platform::WindowId root_window(platform::WindowId w) override { return w; }
    quint32 process_id(platform::WindowId w) override { return quint32(w); }
    QString process_image_name(quint32 pid) override {
        return pid == 100 ? QStringLiteral("ragexe.exe") : QStringLiteral("firefox");
    }
};

// Builds a 14 by 6 grid of '0' and '1' with the pattern in row 2 and three fixed cells in row 3,
// both moved right by shift_x. The shift plus the pattern length must stay within 14 columns; nine
// characters allow a shift of up to 5.
QVariantMap signature(int shift_x, const char* pattern = "111000111") {
    QStringList rows(6, QString(14, '0'));
    const QString p = QString::fromLatin1(pattern);
    for (int i = 0; i < p.size(); ++i)
        if (p[i] == '1') rows[2][i + shift_x] = '1';
    for (int i = 0; i < 3; ++i) rows[3][i + shift_x] = '1';
    QVariantList list;
    // The count of '1' cells is taken from the finished rows, so it agrees with them: the default
    // pattern has six, plus three in row 3, giving 9.
    int ink = 0;
    for (const QString& r : rows) {
        list << r;
        ink += int(r.count('1'));
    }
    return {{"w", 14}, {"h", 6}, {"ink", ink}, {"rows", list}};
}

// Repeated calls give equal content, which is what makes two reads count as the same character.
// The name signature is fixed; a caller varies the job to get somebody else.
QVariantMap ready_snapshot(const QVariantMap& job = signature(0, "101010101")) {
    return {{"hwnd", 7},       {"tracking_enabled", true}, {"identity_ready", true},
            {"name_sig", signature(1)}, {"job_sig", job}, {"chat_mode", false}};
}

// Tracking stays enabled and the window is the same; only the identity is missing. That makes it a
// lost readout and not a feature that was switched off.
QVariantMap lost_snapshot() {
    return {{"hwnd", 7}, {"tracking_enabled", true}, {"identity_ready", false}, {"chat_mode", false}};
}

QString toast_text(Overlay& o) { return o.pause_control().toast_text(); }

bool paused() { return CFG["global_paused"].get<bool>(); }

// One 200 ms step of the automatic pause with the status readout `snap`.
void auto_pause_tick(OverlayFixture& f, const QVariantMap& snap) {
    // The snapshot and the clock have to be in place before tick(), which judges the readout by
    // the time at that moment.
    f.status->snapshot = snap;
    f.clock->advance(200);
    f.overlay->auto_pause().tick();
}

}  // namespace

class OverlayPauseTest : public QObject {
    Q_OBJECT
private slots:
    void pause_freezes_and_resumes_what_ran();
    void second_pause_keeps_snapshot();
    void card_created_during_pause_stays_stopped();
    void card_actions_during_pause_take_effect_at_resume_data();
    void card_actions_during_pause_take_effect_at_resume();
    void pause_begun_while_time_dialog_is_open();
    void toggle_shows_toasts_and_relays();
    void toast_sits_above_first_card();
    void chat_mode_through_status_tab();
    void status_track_key_guard();
    void toggle_conflict_rule();
    void auto_pause_state_machine();
    void auto_pause_respects_manual_pause_and_foreground();
    void auto_pause_switched_off_resumes();
    void auto_pause_reference_needs_two_equal_reads();
};

void OverlayPauseTest::pause_freezes_and_resumes_what_ran() {
    OverlayFixture f;
    Json running = click_record("run", "달림", 310);
    // The alert lies five ticks below the full 310 s, so the loop below stops right at the alert,
    // with its repetition under way.
    running["alert_sec"] = 305;
    running["sound"] = "bell.mp3";
    running["repeat"] = true;
    set_stored("fixed_buffs", Json::array({running, click_record("idle", "쉼", 60)}));
    set_stored("fixed_end_sound", "end.mp3");
    f.start();
    Stopwatch* sw = f.overlay->cards().stopwatch();
    sw->start_run();
    // 12.7 s on the clock shows as 12, since the stopwatch counts whole seconds.
    f.clock->advance(12700);
    sw->tick();
    FixedBuff* run = f.overlay->cards().fixed_card("run");
    FixedBuff* idle = f.overlay->cards().fixed_card("idle");
    run->click_restart();
    for (int i = 0; i < 5; ++i) run->tick();
    QCOMPARE(run->remaining, 305);
    // Either timer proves the chain is alive; which of them is set depends on how far the
    // repetition has got.
    QVERIFY(run->_alert_timer || run->_alert_retry_timer);  // the repeat chain is going

    f.overlay->pause_control().set_global_pause(true);
    QVERIFY(paused());
    QVERIFY(!sw->running && !run->running && !idle->running);
    QVERIFY(!run->timer->isActive());
    QVERIFY(!run->_alert_timer);
    // Stopping the timers is not enough: a sound already playing must be stopped too, by the
    // card's own tag.
    QVERIFY(f.sound.stops.contains(run->_sound_tag));
    QCOMPARE(sw->elapsed, 12);

    // A minute of paused time must leave no trace: the click timer still has 305 s and the
    // stopwatch goes on from 12.
    f.clock->advance(60'000);
    f.overlay->pause_control().set_global_pause(false);
    QVERIFY(!paused());
    QVERIFY(sw->running && run->running && !idle->running);
    QVERIFY(run->timer->isActive());
    QCOMPARE(run->remaining, 305);
    f.clock->advance(1000);
    sw->tick();
    QCOMPARE(sw->elapsed, 13);  // went on from 12, not 12.7

    // Marks the end of the sound log, so the loop below looks only at sounds added after the
    // resume and not at the alert from before the pause.
    const int plays_before = int(f.sound.plays.size());
    // 304 ticks take the card from 305 to 1, one short of the end, so no end sound mixes into the
    // check for the bell.
    for (int i = 0; i < 304; ++i) run->tick();
    QCOMPARE(run->remaining, 1);
    for (int i = plays_before; i < f.sound.plays.size(); ++i)
        QVERIFY(f.sound.plays[i].value != "bell.mp3");  // the repetition does not come back
    run->tick();
    // The end sound may be waiting on a timer of its own. Firing that timer by hand saves the real
    // delay; if none is set, the sound must already be in the log.
    if (run->_end_sound_timer) QMetaObject::invokeMethod(run->_end_sound_timer, "timeout");
    bool end_played = false;
    for (const auto& p : f.sound.plays) end_played |= p.value == "end.mp3";
    QVERIFY(end_played);
}

void OverlayPauseTest::second_pause_keeps_snapshot() {
    OverlayFixture f;
    set_stored("fixed_buffs", Json::array({click_record("a", "a", 100)}));
    f.start();
    f.overlay->cards().fixed_card("a")->click_restart();
    f.overlay->pause_control().set_global_pause(true);
    f.overlay->pause_control().set_global_pause(true);  // must not re-snapshot the frozen card as stopped
    // The snapshot remembers what ran before the pause. Taken again while frozen it would say
    // false, and the card would stay stopped for good after the resume.
    QCOMPARE(f.overlay->pause_control().pause_snapshot().fixed.value("a"), true);
    f.overlay->pause_control().set_global_pause(false);
    QVERIFY(f.overlay->cards().fixed_card("a")->running);
    // The snapshot is emptied at the resume, so old entries cannot decide about cards in a later
    // pause.
    QVERIFY(f.overlay->pause_control().pause_snapshot().fixed.isEmpty());
}

void OverlayPauseTest::card_created_during_pause_stays_stopped() {
    OverlayFixture f;
    f.start();
    f.overlay->pause_control().set_global_pause(true);
    // The card appears only after the snapshot was taken, so it has no entry there and the resume
    // must not start it.
    set_stored("fixed_buffs", Json::array({click_record("new", "새", 100)}));
    f.overlay->rebuild_fixed_widgets();
    f.overlay->pause_control().set_global_pause(false);
    QVERIFY(!f.overlay->cards().fixed_card("new")->running);
}

// During the global pause nothing counts. What the player does to a card
// then takes effect frozen, and the card runs (or not) from the resume on as
// the action left it. Rows with action "none" pin that a card that stood still
// before the pause stands still after it.
void OverlayPauseTest::card_actions_during_pause_take_effect_at_resume_data() {
    QTest::addColumn<QString>("card");     // fixed, dynamic, stopwatch
    QTest::addColumn<QString>("before");   // running, idle (never started), held (own pause)
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("runs_after");
    QTest::addColumn<int>("value_after");  // remaining or elapsed seconds at the resume
    // Expected seconds follow from the test body: five ticks leave 305 of 310 for the click timer
    // and 115 of 120 for the hotkey card, and 12.4 s on the stopwatch read as 12.
    QTest::newRow("stopped click timer, untouched") << "fixed" << "held" << "none" << false << 305;
    // A click timer that was never started has 0 remaining, not its full duration.
    QTest::newRow("idle click timer, untouched") << "fixed" << "idle" << "none" << false << 0;
    QTest::newRow("running click timer, untouched") << "fixed" << "running" << "none" << true << 305;
    QTest::newRow("click starts an idle click timer") << "fixed" << "idle" << "click" << true << 310;
    QTest::newRow("click restarts a running one") << "fixed" << "running" << "click" << true << 310;
    QTest::newRow("click restarts a held one") << "fixed" << "held" << "click" << true << 310;
    // The card is already frozen here, so the toggle cannot show in `running`. It flips what the
    // resume will do, and twice brings back the first state.
    QTest::newRow("일시정지 / 재개 holds a running one") << "fixed" << "running" << "toggle" << false << 305;
    QTest::newRow("일시정지 / 재개 releases a held one") << "fixed" << "held" << "toggle" << true << 305;
    QTest::newRow("일시정지 / 재개 twice") << "fixed" << "running" << "toggle twice" << true << 305;
    QTest::newRow("남은 시간 변경 starts") << "fixed" << "idle" << "remaining 1:00" << true << 60;
    QTest::newRow("남은 시간 변경 to zero") << "fixed" << "running" << "remaining 0:00" << false << 0;
    QTest::newRow("버프 해제") << "fixed" << "running" << "deactivate" << false << 0;
    QTest::newRow("paused hotkey card, untouched") << "dynamic" << "held" << "none" << false << 115;
    QTest::newRow("running hotkey card, untouched") << "dynamic" << "running" << "none" << true << 115;
    QTest::newRow("hotkey card held") << "dynamic" << "running" << "toggle" << false << 115;
    QTest::newRow("hotkey card released") << "dynamic" << "held" << "toggle" << true << 115;
    QTest::newRow("hotkey card clicked") << "dynamic" << "held" << "click" << true << 120;
    QTest::newRow("stopped stopwatch, untouched") << "stopwatch" << "held" << "none" << false << 12;
    QTest::newRow("running stopwatch, untouched") << "stopwatch" << "running" << "none" << true << 12;
    // A click on the stopwatch only starts or stops it and keeps the 12 s, unlike a click on a
    // card, which goes back to the full duration.
    QTest::newRow("stopwatch started") << "stopwatch" << "held" << "click" << true << 12;
    QTest::newRow("stopwatch stopped") << "stopwatch" << "running" << "click" << false << 12;
    QTest::newRow("stopwatch 초기화") << "stopwatch" << "running" << "reset" << false << 0;
    QTest::newRow("stopwatch 시간 변경") << "stopwatch" << "running" << "time 0:01:00" << true << 60;
}

void OverlayPauseTest::card_actions_during_pause_take_effect_at_resume() {
    QFETCH(QString, card);
    QFETCH(QString, before);
    QFETCH(QString, action);
    QFETCH(bool, runs_after);
    QFETCH(int, value_after);
    OverlayFixture f;
    set_stored("fixed_buffs", Json::array({click_record("npc1", "NPC 버프", 310)}));
    set_stored("dynamic_buffs", Json{{"F1", hotkey_record("블레싱", 120)}});
    f.start();
    Overlay& o = *f.overlay;
    Stopwatch* sw = o.cards().stopwatch();
    // Stays null in the stopwatch rows, and the later branches use that to tell cards from the
    // stopwatch.
    BuffWidget* buff = nullptr;
    if (card == "fixed") {
        buff = o.cards().fixed_card("npc1");
        if (before != "idle") buff->click_restart();
    } else if (card == "dynamic") {
        o.cards().spawn_dynamic("F1");
        buff = o.cards().dynamic_card("F1");
        QVERIFY(buff);
    }
    if (buff && before != "idle") {
        for (int i = 0; i < 5; ++i) buff->tick();
        // A card's own pause comes before the global one here, so the resume has to tell the two
        // apart.
        if (before == "held") buff->pause_toggle();
        QCOMPARE(buff->running, before == "running");
    }
    if (!buff) {
        sw->start_run();
        f.clock->advance(12'400);
        sw->tick();
        if (before == "held") sw->stop_run();
        QCOMPARE(sw->elapsed, 12);
    }

    o.pause_control().set_global_pause(true);
    if (action == "click") {
        // The click timer and the stopwatch get real mouse events, so their event handlers are
        // covered during the pause as well.
        if (card == "fixed")
            QTest::mouseClick(buff, Qt::LeftButton);
        else if (buff)
            buff->click_restart();  // a hotkey card's first click only ends the drag guard
        else
            QTest::mousePress(sw, Qt::LeftButton);
    } else if (action == "toggle") {
        buff->pause_toggle();
    } else if (action == "toggle twice") {
        buff->pause_toggle();
        buff->pause_toggle();
    } else if (action.startsWith("remaining ")) {
        // mid(10) cuts off "remaining " and leaves the text as typed, such as "1:00". The cast
        // holds because the rows with this action, and those with "deactivate", use the fixed
        // card.
        static_cast<FixedBuff*>(buff)->apply_remaining_text(action.mid(10));
    } else if (action == "deactivate") {
        static_cast<FixedBuff*>(buff)->deactivate();
    } else if (action == "reset") {
        sw->reset();
    } else if (action.startsWith("time ")) {
        QVERIFY(sw->apply_elapsed_text(action.mid(5)));
    }

    // Frozen: nothing counts while the pause lasts, whatever was done.
    if (buff) {
        QVERIFY(!buff->running);
        QVERIFY(!buff->timer->isActive());
        const int held = buff->remaining;
        // tick() is called directly although the timer is off: the card itself has to refuse to
        // count, not just rely on a stopped timer.
        for (int i = 0; i < 3; ++i) buff->tick();
        QCOMPARE(buff->remaining, held);
    } else {
        QVERIFY(!sw->running);
        QVERIFY(!sw->timer->isActive());
        const int held = sw->elapsed;
        // Five seconds pass on the clock during the pause; they must be missing from the elapsed
        // time both now and after the resume.
        f.clock->advance(5'000);
        sw->tick();
        QCOMPARE(sw->elapsed, held);
    }

    o.pause_control().set_global_pause(false);
    if (buff) {
        QCOMPARE(buff->running, runs_after);
        QCOMPARE(buff->timer->isActive(), runs_after);
        QCOMPARE(buff->remaining, value_after);
        // One tick tells a card that really counts from one that merely says so: 305 becomes 304
        // when it runs and stays 305 when it was held.
        buff->tick();
        QCOMPARE(buff->remaining, runs_after ? std::max(0, value_after - 1) : value_after);
    } else {
        QCOMPARE(sw->running, runs_after);
        QCOMPARE(sw->elapsed, value_after);
        // The same proof by clock: a running stopwatch goes from 12 to 14, a reset one stays at 0.
        f.clock->advance(2'000);
        sw->tick();
        QCOMPARE(sw->elapsed, runs_after ? value_after + 2 : value_after);
    }
}

// The pause key pressed while "시간 변경" is open: the stopwatch does not run
// on after the dialog closes, and runs again from the resume on.
void OverlayPauseTest::pause_begun_while_time_dialog_is_open() {
    OverlayFixture f;
    f.start();
    Overlay& o = *f.overlay;
    Stopwatch* sw = o.cards().stopwatch();
    sw->start_run();
    f.clock->advance(3'000);
    sw->tick();
    bool dialog_seen = false;
    // change_elapsed() blocks in the dialog's own event loop, so the pause key and the closing of
    // the dialog must be queued before the call.
    QTimer::singleShot(0, &o, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        dialog_seen = dlg != nullptr;
        o.pause_control().set_global_pause(true);
        if (dlg) dlg->reject();
    });
    sw->change_elapsed();
    QVERIFY(dialog_seen);
    // The stopwatch was running when the dialog opened, yet its closing must not start it again,
    // because the pause has begun in between.
    QVERIFY(!sw->running);
    f.clock->advance(4'000);
    sw->tick();
    // The four seconds after the dialog are paused time, so the display stays at 3 and reaches 4
    // only after the resume and one more second.
    QCOMPARE(sw->elapsed, 3);
    o.pause_control().set_global_pause(false);
    QVERIFY(sw->running);
    f.clock->advance(1'000);
    sw->tick();
    QCOMPARE(sw->elapsed, 4);
}

void OverlayPauseTest::toggle_shows_toasts_and_relays() {
    OverlayFixture f;
    f.start();
    f.overlay->show();
    f.overlay->toggle_global_pause();
    QVERIFY(paused());
    QCOMPARE(toast_text(*f.overlay), QStringLiteral("⏸ 일시정지"));
    QCOMPARE(f.overlay->pause_control().toast_kind(), QStringLiteral("pause"));
    QCOMPARE(f.overlay->cards().hotkey_border()->mode(), QStringLiteral("pause"));
    // The status component keeps no watch on CFG in this test; the overlay has to tell it about
    // both the pause and the resume.
    QVERIFY(f.status->calls.contains("paused:1"));
    f.overlay->toggle_global_pause();
    QVERIFY(!paused());
    QCOMPARE(toast_text(*f.overlay), QStringLiteral("▶ 재개됨"));
    QVERIFY(f.status->calls.contains("paused:0"));
    QTRY_VERIFY_WITH_TIMEOUT(!f.overlay->pause_control().toast(), 3000);  // the resume toast expires
}

void OverlayPauseTest::toast_sits_above_first_card() {
    OverlayFixture f;
    f.start();
    f.overlay->show();
    f.overlay->move(400, 300);
    f.overlay->pause_control().show_mode_toast("⏸ 일시정지", "pause", true);
    PauseToastPopup* toast = f.overlay->pause_control().toast();
    const QPoint card = f.overlay->cards().stopwatch()->mapToGlobal(QPoint(0, 0));
    // The toast is wider than the card, so the difference is negative and rounding matters: for
    // -41, plain integer division gives -20, while floor_div gives -21.
    const int expected_x = card.x() + floor_div(f.overlay->cards().stopwatch()->width() - toast->width(), 2);
    QCOMPARE(toast->pos(), QPoint(expected_x, card.y() - toast->height() - 6));
    QVERIFY(toast->width() > f.overlay->cards().stopwatch()->width());  // a negative half-difference
    // A toast is cleared only when its kind is among those named, so the end of one mode cannot
    // remove the message of another.
    f.overlay->pause_control().clear_mode_toast({"chat"});
    QVERIFY(f.overlay->pause_control().toast());
    f.overlay->pause_control().clear_mode_toast({"pause"});
    QVERIFY(!f.overlay->pause_control().toast());
}

void OverlayPauseTest::chat_mode_through_status_tab() {
    OverlayFixture f;
    set_stored("dynamic_buffs", Json{{"J", hotkey_record("j", 30)}});
    f.start();
    f.overlay->show();
    // Enter is passed on to the status component, which holds the chat state; the overlay asks it
    // instead of keeping a copy. A second Enter further down ends the mode.
    f.overlay->notify_chat_enter_pressed();
    QVERIFY(f.status->calls.contains("enter"));
    QVERIFY(f.overlay->is_chat_mode_active());
    f.overlay->update_input_mode_indicator();
    QCOMPARE(f.overlay->cards().hotkey_border()->mode(), QStringLiteral("chat"));
    f.overlay->spawn_dynamic_slot("J");
    QVERIFY(f.overlay->cards().dynamic_keys().isEmpty());
    // Paused: chat mode is not indicated.
    f.overlay->pause_control().set_global_pause(true);
    f.overlay->update_input_mode_indicator();
    // The pause outranks chat mode in the border, although chat mode is still on underneath and
    // has to be left with another Enter.
    QCOMPARE(f.overlay->cards().hotkey_border()->mode(), QStringLiteral("pause"));
    f.overlay->pause_control().set_global_pause(false);
    f.overlay->notify_chat_enter_pressed();
    QVERIFY(!f.overlay->is_chat_mode_active());
    // With the setting off, the overlay reports no chat mode even though the component still says
    // so.
    set_stored("chat_mode_enabled", false);
    f.status->chat = true;
    QVERIFY(!f.overlay->is_chat_mode_active());
    // The log still holds the earlier "enter" entries; without clearing it the check below would
    // find those.
    f.status->calls.clear();
    f.overlay->notify_chat_enter_pressed();
    QVERIFY(!f.status->calls.contains("enter"));
}

void OverlayPauseTest::status_track_key_guard() {
    OverlayFixture f;
    f.start();
    QCOMPARE(f.overlay->pause_control().get_status_track_toggle_key(), QStringLiteral("CapsLock"));
    // Written after start(), so the key is read from the file when asked for. The lower-case "f8"
    // comes back in its normal form.
    f.dir.write_file("base/data/status_config.json", R"({"track_toggle_key": "f8"})");
    QCOMPARE(f.overlay->pause_control().get_status_track_toggle_key(), QStringLiteral("F8"));
    f.dir.write_file("base/data/status_config.json", "{broken");
    // Unreadable JSON gives the default again and not the F8 read a moment ago.
    QCOMPARE(f.overlay->pause_control().get_status_track_toggle_key(), QStringLiteral("CapsLock"));
    // The calls fall at 0, 0.1 and 0.4 s. The second is too close to the first and is dropped, the
    // third is clear of both, so two reach the status component.
    f.overlay->toggle_status_fixed_target();
    f.clock->advance(100);
    f.overlay->toggle_status_fixed_target();  // within 0.25 s: ignored
    f.clock->advance(300);
    f.overlay->toggle_status_fixed_target();
    QCOMPARE(f.status->calls.count("track"), 2);
}

void OverlayPauseTest::toggle_conflict_rule() {
    OverlayFixture f;
    set_stored("dynamic_buffs", Json{{"F5", hotkey_record("x", 30)}});
    f.start();
    set_stored("hotkeys_toggle_key", "f5");
    // The stored toggle key is "f5" and the hotkey record "F5"; the comparison must see them as
    // one key.
    QVERIFY(f.overlay->pause_control().has_toggle_conflict("F5"));
    // false reports that a conflict was found and repaired, by setting the toggle key back to
    // "Pause". With nothing left to repair the second call returns true.
    QVERIFY(!f.overlay->pause_control().ensure_no_toggle_conflict());
    QCOMPARE(CFG["hotkeys_toggle_key"].get<std::string>(), std::string("Pause"));
    QVERIFY(f.overlay->pause_control().ensure_no_toggle_conflict());
}

void OverlayPauseTest::auto_pause_state_machine() {
    OverlayFixture f;
    f.start();
    f.overlay->show();
    Overlay& o = *f.overlay;
    auto tick = [&](const QVariantMap& snap) { auto_pause_tick(f, snap); };
    tick(ready_snapshot());
    tick(ready_snapshot());  // two equal reads make the reference
    tick(lost_snapshot());  // flicker of one tick
    tick(ready_snapshot());
    QVERIFY(!paused());

    // A component that cannot give a snapshot is no lost readout: nothing happens.
    f.status->snapshot_fails = true;
    // Five ticks make a full second, longer than a real loss needs, so a failed snapshot counted
    // as a loss would pause here.
    for (int i = 0; i < 5; ++i) tick(lost_snapshot());
    QVERIFY(!paused());
    QCOMPARE(o.auto_pause().missing_since(), 0.0);
    f.status->snapshot_fails = false;

    tick(lost_snapshot());  // first missing tick
    tick(lost_snapshot());  // 0.2 s
    QVERIFY(!paused());
    // The time runs from the first missing tick: 0, then 0.2 s, which is still too short, then 0.4
    // s, which is enough.
    tick(lost_snapshot());  // 0.4 s: paused
    QVERIFY(paused());
    QVERIFY(o.auto_pause().paused());
    QCOMPARE(toast_text(o), QStringLiteral("⏸ 자동 일시정지"));

    const QVariantMap other = ready_snapshot(signature(0, "111111111"));
    // Two equal reads would be enough to resume if they were of the right character. They must not
    // replace the reference during the pause either, or the true character below would no longer
    // match.
    tick(other);
    tick(other);
    QVERIFY(paused());  // another character keeps the pause
    tick(ready_snapshot());
    QVERIFY(paused());  // one match is not enough
    tick(ready_snapshot());
    QVERIFY(!paused());
    QCOMPARE(toast_text(o), QStringLiteral("▶ 자동 재개됨"));
    QVERIFY(!o.auto_pause().paused());
}

void OverlayPauseTest::auto_pause_respects_manual_pause_and_foreground() {
    auto desk = std::make_unique<ForegroundDesktop>();
    // Ownership moves into replace_desktop on the next line, so this plain pointer is kept to
    // steer the desktop; it is valid until the desktop is replaced again.
    ForegroundDesktop* d = desk.get();
    auto previous = platform::replace_desktop(std::move(desk));
    {
        // The inner block destroys the overlay before the previous desktop is put back, so it
        // never outlives the desktop it was started with.
        OverlayFixture f;
        f.start();
        Overlay& o = *f.overlay;
        auto tick = [&](const QVariantMap& snap) { auto_pause_tick(f, snap); };
        tick(ready_snapshot());
        tick(ready_snapshot());  // two equal reads make the reference
        d->game_in_front = false;
        for (int i = 0; i < 5; ++i) tick(lost_snapshot());
        QVERIFY(!paused());  // game away: nothing
        d->game_in_front = true;
        o.toggle_global_pause();  // manual pause
        for (int i = 0; i < 5; ++i) tick(lost_snapshot());
        // A manual pause is not taken over by the automatic one. If it were, the return of the
        // character could end a pause the player had asked for.
        QVERIFY(!o.auto_pause().paused());
        o.toggle_global_pause();
        QVERIFY(!paused());
        // A new automatic pause, then a manual resume clears it.
        for (int i = 0; i < 3; ++i) tick(lost_snapshot());
        QVERIFY(o.auto_pause().paused());
        d->game_in_front = false;
        tick(lost_snapshot());
        // Losing the foreground blocks the start of an automatic pause, but does not end one that
        // is already on.
        QVERIFY(o.auto_pause().paused());  // the check goes on in the background
        o.toggle_global_pause();
        // A manual resume must also clear the automatic state, or the overlay would run while
        // auto_pause() still believed it was holding it.
        QVERIFY(!paused() && !o.auto_pause().paused());
    }
    platform::replace_desktop(std::move(previous));
}

void OverlayPauseTest::auto_pause_switched_off_resumes() {
    OverlayFixture f;
    f.start();
    f.overlay->show();
    Overlay& o = *f.overlay;
    auto tick = [&](const QVariantMap& snap) { auto_pause_tick(f, snap); };
    tick(ready_snapshot());
    tick(ready_snapshot());  // two equal reads make the reference
    for (int i = 0; i < 3; ++i) tick(lost_snapshot());
    QVERIFY(paused());
    // Switching the feature off while it holds the pause has to resume as well, because no later
    // tick would do so. The losses after it must start nothing new.
    o.set_auto_status_pause_enabled(false);
    QVERIFY(!paused());
    QCOMPARE(toast_text(o), QStringLiteral("▶ 자동 일시정지 OFF"));
    QCOMPARE(CFG["auto_status_pause_enabled"].get<bool>(), false);
    for (int i = 0; i < 5; ++i) tick(lost_snapshot());
    QVERIFY(!paused());
}

// A single odd read (the cursor over the name box) must not become the
// character the pause waits for, or the real one never resumes it.
void OverlayPauseTest::auto_pause_reference_needs_two_equal_reads() {
    OverlayFixture f;
    f.start();
    f.overlay->show();
    Overlay& o = *f.overlay;
    auto tick = [&](const QVariantMap& snap) { auto_pause_tick(f, snap); };
    QVariantMap covered = ready_snapshot();
    // Only the name differs from the reference; the job signature is the same, so a comparison by
    // job alone would not notice the odd read.
    covered["name_sig"] = signature(1, "111011000");  // part of the name hidden

    // One read is no reference yet: a loss right after it starts nothing.
    tick(ready_snapshot());
    // Five lost ticks span 0.8 s from first to last, twice what is enough for a pause once there
    // is a reference.
    for (int i = 0; i < 5; ++i) tick(lost_snapshot());
    QVERIFY(!paused());
    // Nor do two reads with a loss between them.
    tick(ready_snapshot());
    // The loss breaks the row of equal reads, so the next ready snapshot counts as a first one
    // again.
    tick(lost_snapshot());
    tick(ready_snapshot());
    for (int i = 0; i < 5; ++i) tick(lost_snapshot());
    QVERIFY(!paused());

    tick(ready_snapshot());
    tick(ready_snapshot());
    // One covered read after a valid reference: it must neither replace the reference nor stop the
    // following losses from pausing.
    tick(covered);
    for (int i = 0; i < 3; ++i) tick(lost_snapshot());
    QVERIFY(paused());
    QVERIFY(o.auto_pause().paused());
    tick(ready_snapshot());
    tick(ready_snapshot());
    QVERIFY(!paused());  // the character, not the covered read, was waited for
    QCOMPARE(toast_text(o), QStringLiteral("▶ 자동 재개됨"));
}

QTEST_MAIN(OverlayPauseTest)
#include "overlay_pause_test.moc"
#include "support/stored_config.h"
