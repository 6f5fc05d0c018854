// Countdown, alert, repeat chain and end sound of the timer cards, driven tick by tick.
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

#include "config/config.h"
#include "overlay/cards/dynamic_buff.h"
#include "overlay/cards/fixed_buff.h"
#include "support/fake_clock.h"
#include "support/fake_sound_backend.h"
#include "support/temp_data_dir.h"
#include "support/stored_config.h"

using namespace velmora;
using velmora::testing::FakeClock;
using velmora::testing::FakeSoundBackend;
using velmora::testing::TempDataDir;

namespace {

// The volume of 70 is the value the alert checks later expect to find in the recorded plays.
Json record(int duration, int alert_sec, const QString& sound) {
    Json r = Json::object();
    r["name"] = "블레싱";
    r["duration"] = duration;
    r["alert_sec"] = alert_sec;
    r["sound"] = ss(sound);
    r["vol"] = 70;
    return r;
}

// A hotkey card bound to key F1 whose record lives in CFG.
std::unique_ptr<DynamicBuff> hotkey_card(int duration, int alert_sec, const QString& sound,
                                         bool repeat = false) {
    // The same record goes into the card and into the stored settings. Both are needed: the card
    // counts with its own values, while the repeat setting is looked up in the stored record.
    Json r = record(duration, alert_sec, sound);
    r["repeat"] = repeat;
    Json buffs = CFG["dynamic_buffs"];
    buffs["F1"] = r;
    set_stored("dynamic_buffs", buffs);
    auto card = std::make_unique<DynamicBuff>(HotkeyTimer::from_json(r));
    // Set by hand because the record does not contain its key. It has to match the "F1" under
    // which the record was stored.
    card->hotkey = QStringLiteral("F1");
    return card;
}

// One second of the card's life: the clock moves, then the tick runs.
void second(FakeClock& clock, BuffWidget& card) {
    // The clock has to move first: the tick notes the start time of an alert from it, and the end
    // sound is later scheduled from that time. The card's own timer adds no ticks, as it would
    // need a running event loop.
    clock.advance(1000);
    card.tick();
}

// Emits the signal directly, so the connected step runs at once without waiting for the interval.
// A null or idle timer is reported here before it is used.
void fire(QTimer* t) {
    QVERIFY(t);
    QVERIFY(t->isActive());
    QMetaObject::invokeMethod(t, "timeout");
}

}  // namespace

class TestBuffAlerts : public QObject {
    Q_OBJECT
  private slots:
    // Runs before each test function and data row, so recorded plays start from none and the clock
    // from its initial time.
    void init() {
        tmp_ = std::make_unique<TempDataDir>();
        clock_ = std::make_unique<FakeClock>();
        sound_ = std::make_unique<FakeSoundBackend>();
    }
    // Taken down in the reverse order of init().
    void cleanup() {
        sound_.reset();
        clock_.reset();
        tmp_.reset();
    }

    // A duration of 0 becomes 1 and an alert time of -4 becomes 0, which means no alert window at
    // all. A hotkey card counts from its creation, hence the active timer.
    void construction_clamps_values() {
        DynamicBuff card(HotkeyTimer::from_json(record(0, -4, QString())));
        QCOMPARE(card.duration, 1);
        QCOMPARE(card.remaining, 1);
        QCOMPARE(card.alert_sec, 0);
        QVERIFY(!card.in_alert_window());
        QVERIFY(card.timer->isActive());
        QCOMPARE(card.timer->interval(), 1000);
        // Qt's default coarse timers may be off by about 5 percent, which is 50 ms on a one-second
        // tick.
        QCOMPARE(card.timer->timerType(), Qt::PreciseTimer);
        QVERIFY(card._sound_tag.startsWith(QStringLiteral("buff:")));
        DynamicBuff other(HotkeyTimer::from_json(record(5, 1, QString())));
        // Sounds are stopped by tag, so two cards sharing one would silence each other.
        QVERIFY(card._sound_tag != other._sound_tag);
    }

    // The count goes 13, 12, 11 in silence and the alert sounds on the tick that reaches 10.
    void alert_fires_exactly_at_alert_sec() {
        auto card = hotkey_card(13, 10, QStringLiteral("a.wav"));
        second(*clock_, *card);
        second(*clock_, *card);
        QCOMPARE(card->remaining, 11);
        QVERIFY(sound_->plays.isEmpty());
        second(*clock_, *card);
        QCOMPARE(card->remaining, 10);
        QCOMPARE(sound_->plays.size(), 1);
        const auto& p = sound_->plays.first();
        QCOMPARE(p.value, QStringLiteral("a.wav"));
        QCOMPARE(p.vol, 70);
        QCOMPARE(p.tag, card->_sound_tag);
        QCOMPARE(p.text, QString());
        QVERIFY(card->alerted);
        QCOMPARE(card->_last_alert_started_ms, clock_->wall());
        // No length was set for this sound, and the alert is then taken to last 1000 ms.
        QCOMPARE(card->_last_alert_duration_ms, 1000);
        // These ticks go from 10 down to 5, all inside the alert window, yet the alerted flag
        // holds back a second play.
        for (int i = 0; i < 5; ++i) second(*clock_, *card);
        QCOMPARE(sound_->plays.size(), 1);  // once per run
    }

    void alert_at_or_beyond_duration_never_fires_data() {
        QTest::addColumn<int>("alert_sec");
        QTest::newRow("equal") << 5;
        QTest::newRow("longer") << 9;
    }
    // The alert belongs to the tick on which the count arrives at alert_sec. A card of 5 seconds
    // with an alert at 5 or 9 starts at or below that mark and never arrives there, though it is
    // coloured as being in the window.
    void alert_at_or_beyond_duration_never_fires() {
        QFETCH(int, alert_sec);
        auto card = hotkey_card(5, alert_sec, QStringLiteral("a.wav"));
        QPointer<DynamicBuff> guard(card.get());
        QVERIFY(card->in_alert_window());  // orange from the first second
        // Four ticks bring the count from 5 to 1; a fifth would finish the card and remove it.
        for (int i = 0; i < 4; ++i) second(*clock_, *card);
        QVERIFY(sound_->plays.isEmpty());
        QVERIFY(!card->alerted);
        card.release()->deleteLater();
    }

    // Reaching alert_sec sets the flag even without a sound, but no start time is noted. The end
    // sound therefore finds no alert to wait for and plays in the tick that reaches zero.
    void empty_sound_marks_alerted_only() {
        auto card = hotkey_card(4, 2, QString());
        set_stored("dynamic_end_sound", "end.wav");
        second(*clock_, *card);
        second(*clock_, *card);
        QVERIFY(card->alerted);
        QVERIFY(sound_->plays.isEmpty());
        QCOMPARE(card->_last_alert_started_ms, 0);
        QPointer<DynamicBuff> guard(card.get());
        // The card deletes itself after reaching zero, so the unique_ptr must give it up first or
        // it would be deleted twice. The QPointer shows when it is gone.
        card.release();
        second(*clock_, *guard);
        second(*clock_, *guard);
        QCOMPARE(sound_->plays.size(), 1);  // end sound at once, nothing to wait for
        QCOMPARE(sound_->plays.first().value, QStringLiteral("end.wav"));
        // deleteLater() only posts an event; with no event loop running, the deletion has to be
        // delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
    }

    // The record asks for repetition, but a voice sound gets no repeat timer. The text names the
    // card and the seconds left, here 2, and the expected length is the one reported by the sound
    // backend.
    void spoken_alert_never_repeats() {
        auto card = hotkey_card(3, 2, QStringLiteral("tts:ko-KR-SunHiNeural"), true);
        sound_->play_length = 3620;
        second(*clock_, *card);
        QCOMPARE(sound_->plays.size(), 1);
        QCOMPARE(sound_->plays.first().text, QStringLiteral("블레싱, 2초 후 종료됩니다."));
        QCOMPARE(card->_alert_timer, nullptr);
        QCOMPARE(card->_last_alert_duration_ms, 3620);
        card->timer->stop();
    }

    void repeat_chain_spacing_and_length_reask() {
        auto card = hotkey_card(30, 10, QStringLiteral("loop.wav"), true);
        // Twenty ticks take the count from 30 to 10, where the chain starts with its first play.
        for (int i = 0; i < 20; ++i) second(*clock_, *card);
        QCOMPARE(sound_->plays.size(), 1);
        QVERIFY(card->_alert_timer);
        // Length unknown: no repetition scheduled, a 200 ms re-ask instead.
        QVERIFY(!card->_alert_timer->isActive());
        QVERIFY(card->_alert_retry_timer);
        QCOMPARE(card->_alert_retry_timer->interval(), 200);
        fire(card->_alert_retry_timer);  // still unknown: asks again
        QVERIFY(card->_alert_retry_timer && card->_alert_retry_timer->isActive());
        // From here the backend can answer the length question, so the next re-ask turns into a
        // scheduled repetition.
        sound_->known_durations[QStringLiteral("loop.wav")] = 500;
        fire(card->_alert_retry_timer);
        QVERIFY(card->_alert_timer->isActive());
        // The next start comes one sound length plus 80 ms after the last: 500 + 80 = 580.
        QCOMPARE(card->_alert_timer->interval(), 580);
        QCOMPARE(card->_alert_timer->isSingleShot(), true);
        // Each repetition plays again at the chain's volume and reschedules.
        card->sound_vol = 5;  // the chain keeps the volume it started with
        fire(card->_alert_timer);
        QCOMPARE(sound_->plays.size(), 2);
        QCOMPARE(sound_->plays.last().vol, 70);
        QCOMPARE(sound_->plays.last().tag, card->_sound_tag);
        QCOMPARE(card->_alert_timer->interval(), 580);
        // A very short sound keeps at least 120 ms between starts.
        sound_->known_durations[QStringLiteral("loop.wav")] = 10;
        // The length is asked for again at this step, so the new value counts at once: 10 + 80
        // gives 90, which is raised to the minimum of 120.
        fire(card->_alert_timer);
        QCOMPARE(card->_alert_timer->interval(), 120);
        card->timer->stop();
    }

    void repeat_chain_ends_on_pause_restart_and_silence() {
        sound_->known_durations[QStringLiteral("loop.wav")] = 400;
        auto card = hotkey_card(30, 10, QStringLiteral("loop.wav"), true);
        for (int i = 0; i < 20; ++i) second(*clock_, *card);
        QVERIFY(card->_alert_timer && card->_alert_timer->isActive());

        // Pause: the chain ends at its next step and does not come back on resume.
        card->pause_toggle();
        // Pausing leaves the timer active, which fire() checks. It is the step itself that finds
        // the card paused, plays nothing and drops the timer.
        fire(card->_alert_timer);
        QCOMPARE(card->_alert_timer, nullptr);
        QCOMPARE(sound_->plays.size(), 1);
        card->pause_toggle();
        second(*clock_, *card);
        QCOMPARE(card->_alert_timer, nullptr);

        // Restart ends a chain at once, without cutting the playing sound.
        card->restart();
        // The restart put the count back to 30 and cleared the alerted flag, so twenty ticks start
        // a new chain.
        for (int i = 0; i < 20; ++i) second(*clock_, *card);
        QVERIFY(card->_alert_timer);
        // Counted beforehand so that the check concerns this restart alone, whatever was stopped
        // earlier.
        const int stops_before = sound_->stops.size();
        card->restart();
        QCOMPARE(card->_alert_timer, nullptr);
        QCOMPARE(sound_->stops.size(), stops_before);

        // Silencing ends the chain and stops the card's sounds.
        for (int i = 0; i < 20; ++i) second(*clock_, *card);
        QVERIFY(card->_alert_timer);
        card->silence();
        QCOMPARE(card->_alert_timer, nullptr);
        QCOMPARE(sound_->stops.last(), card->_sound_tag);

        // A stale generation step does nothing.
        const int plays = sound_->plays.size();
        // A step carries the generation it was scheduled in. With an older number it belongs to a
        // chain that has already been ended, and must not bring it back.
        card->alert_repeat_step(card->_alert_gen - 1, 70);
        QCOMPARE(sound_->plays.size(), plays);
        card->timer->stop();
    }

    // The alert starts at 1 s and lasts 3000 ms, so it ends at 4 s. The count reaches zero at 3 s,
    // which leaves 1000 ms; the end sound is set 20 ms after that, hence 1020.
    void end_sound_waits_for_alert_end() {
        set_stored("dynamic_end_sound", "end.wav");
        set_stored("dynamic_end_sound_vol", 0);  // 0 counts as 100 for end sounds
        auto card = hotkey_card(3, 2, QStringLiteral("long.wav"));
        sound_->lengths[QStringLiteral("long.wav")] = 3000;
        QPointer<DynamicBuff> guard(card.get());
        card.release();
        second(*clock_, *guard);  // alert starts, expected to end 3000 ms later
        second(*clock_, *guard);
        QCOMPARE(sound_->plays.size(), 1);
        // Read while the card still exists, because the tag of the end sound is checked after the
        // card has been deleted.
        const quint64 id = guard->identity();
        second(*clock_, *guard);  // zero: 1000 ms of the alert are left
        QCOMPARE(sound_->plays.size(), 1);
        // Held apart from the card, as the timer has to survive it for the end sound to be heard.
        QPointer<QTimer> end_timer = guard->_end_sound_timer;
        QVERIFY(end_timer);
        QCOMPARE(end_timer->interval(), 1020);
        QVERIFY(guard->_end_sound_pending);
        // The card is gone before its end sound: the sound still plays.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
        fire(end_timer);
        QCOMPARE(sound_->plays.size(), 2);
        QCOMPARE(sound_->plays.last().value, QStringLiteral("end.wav"));
        QCOMPARE(sound_->plays.last().vol, 100);
        // The end sound has its own tag built from the card's identity, different from the tag of
        // its alerts.
        QCOMPARE(sound_->plays.last().tag, QStringLiteral("dynamic_end:%1").arg(id));
    }

    // An alert time of 0 means no alert in these two seconds, so the single play is the end sound.
    // Unlike 0, a stored volume of 40 is used as it stands.
    void spoken_end_sound_says_end_text() {
        set_stored("fixed_end_sound", "tts:ko-KR-InJoonNeural");
        set_stored("fixed_end_sound_vol", 40);
        Json r = record(2, 0, QString());
        r["id"] = 7;
        FixedBuff card(ClickTimer::from_json(r));
        card.click_restart();
        second(*clock_, card);
        second(*clock_, card);
        QCOMPARE(sound_->plays.size(), 1);
        QCOMPARE(sound_->plays.first().text, QStringLiteral("블레싱, 종료되었습니다."));
        QCOMPARE(sound_->plays.first().vol, 40);
        QCOMPARE(sound_->plays.first().tag, QStringLiteral("fixed_end:%1").arg(card.identity()));
    }

    void click_card_stops_at_zero_with_end_sound_once_per_run() {
        set_stored("fixed_end_sound", "end.wav");
        FixedBuff card(ClickTimer::from_json(record(2, 0, QString())));
        // A click card starts idle at zero whatever its duration is, and begins to count on
        // click_restart().
        QCOMPARE(card.remaining, 0);
        QVERIFY(!card.running);
        QVERIFY(!card.timer->isActive());
        // "일시정지 / 재개" on an idle card: the next tick ends it with the end sound.
        card.pause_toggle();
        second(*clock_, card);
        QCOMPARE(sound_->plays.size(), 1);
        QVERIFY(!card.running);
        QVERIFY(!card.timer->isActive());
        card.pause_toggle();
        second(*clock_, card);
        QCOMPARE(sound_->plays.size(), 1);  // already dealt with in this run
        // A restart begins a new run with a new end sound.
        card.click_restart();
        second(*clock_, card);
        second(*clock_, card);
        QCOMPARE(card.remaining, 0);
        QCOMPARE(BuffWidget::fmt(card.remaining), QStringLiteral("0:00"));
        QCOMPARE(sound_->plays.size(), 2);
    }

    void repeat_lookup_of_click_timer_by_id() {
        sound_->known_durations[QStringLiteral("loop.wav")] = 300;
        Json rec = record(20, 5, QStringLiteral("loop.wav"));
        // The id is text here and a number in the test of the spoken end sound; both forms occur
        // in records.
        rec["id"] = "12";
        rec["repeat"] = true;
        set_stored("fixed_buffs", Json::array({rec}));
        FixedBuff card(ClickTimer::from_json(rec));
        card.click_restart();
        // Fifteen ticks take the count from 20 to 5. The length of the sound is already known, so
        // the repetition is scheduled at once.
        for (int i = 0; i < 15; ++i) second(*clock_, card);
        QVERIFY(card._alert_timer && card._alert_timer->isActive());
        // A record that is gone counts as no repeat.
        set_stored("fixed_buffs", Json::array());
        // The same card object is used again, which shows that the repeat setting is looked up
        // when the alert sounds and not remembered from construction.
        card.restart();
        for (int i = 0; i < 15; ++i) second(*clock_, card);
        QCOMPARE(card._alert_timer, nullptr);
    }

    void hotkey_card_removes_itself_at_zero() {
        auto card = hotkey_card(2, 0, QString());
        // The card needs a shown parent, as it could otherwise not be visible before its end nor
        // be seen leaving the parent.
        QWidget parent;
        card->setParent(&parent);
        parent.show();
        QPointer<DynamicBuff> guard(card.release());
        QSignalSpy spy(guard.data(), &BuffWidget::removed);
        second(*clock_, *guard);
        QCOMPARE(guard->remaining, 1);
        QVERIFY(guard->isVisible());
        // The count goes from 1 to 0, and this one call must announce the removal, hide the card
        // and detach it.
        second(*clock_, *guard);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().value<QWidget*>(), guard.data());
        // Gone in the same tick: it never shows 0:00.
        QVERIFY(!guard->isVisible());
        QCOMPARE(guard->parentWidget(), nullptr);
        QVERIFY(guard->_finished_emitted);
        // The card still exists until its deletion is delivered, so a late tick is possible; it
        // must not announce the removal again.
        guard->tick();
        QCOMPARE(spy.count(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
    }

    void restart_resets_run_but_not_running() {
        auto card = hotkey_card(10, 3, QStringLiteral("a.wav"));
        // Eight ticks go from 10 to 2 and pass the alert at 3, so there is a flag for the restart
        // to clear.
        for (int i = 0; i < 8; ++i) second(*clock_, *card);
        QVERIFY(card->alerted);
        card->pause_toggle();
        card->restart(20);
        QCOMPARE(card->duration, 20);
        QCOMPARE(card->remaining, 20);
        QVERIFY(!card->alerted);
        QVERIFY(!card->running);  // a paused card stays paused
        // A new duration is clamped just as in the constructor: -3 becomes 1.
        card->restart(-3);
        QCOMPARE(card->duration, 1);
    }

  private:
    std::unique_ptr<TempDataDir> tmp_;
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<FakeSoundBackend> sound_;
};

QTEST_MAIN(TestBuffAlerts)
#include "test_buff_alerts.moc"
