// Mouse rules and menu operations of the click and hotkey timers.
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <memory>

#include "config/config.h"
#include "overlay/cards/dynamic_buff.h"
#include "overlay/cards/fixed_buff.h"
#include "widgets/minute_second_dialog.h"
#include "support/fake_clock.h"
#include "support/fake_sound_backend.h"
#include "support/temp_data_dir.h"
#include "support/stored_config.h"

using namespace velmora;

namespace {

// Both kinds of timer are built from this record. Times are in seconds, and tests that count plays
// rely on a.wav being set as the alert sound.
Json record(int duration, int alert_sec) {
    Json r = Json::object();
    r["name"] = "테스트";
    r["duration"] = duration;
    r["alert_sec"] = alert_sec;
    r["sound"] = "a.wav";
    r["id"] = "1";
    return r;
}

// Sends a left press or release straight to the card; returns whether the card accepted it.
bool send_left(QWidget* w, QEvent::Type type, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPointF local(10, 10);
    // Qt leaves the button that caused a release out of the held buttons, so only presses and
    // moves report the left button as down.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, w->mapToGlobal(local), Qt::LeftButton, held, mods);
    // Starts out accepted, so a false result means that the card itself ignored the event. The
    // cards tested this way have no parent that could accept it instead.
    e.setAccepted(true);
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}

// Both halves are needed: the press marks the card as pressed and the restart happens on the
// release.
void click(QWidget* w) {
    send_left(w, QEvent::MouseButtonPress);
    send_left(w, QEvent::MouseButtonRelease);
}

// Call this before opening the dialog. The dialog blocks its caller in its own event loop, and the
// zero timer fires inside that loop to fill in the values and close it. The lambda copies its
// arguments because it runs after this function has returned.
void answer_remaining_dialog(int minutes, int seconds, bool accept = true) {
    QTimer::singleShot(0, [=] {
        auto* dlg = qobject_cast<MinuteSecondDialog*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("남은 시간 변경"));
        dlg->minutes_spin()->setValue(minutes);
        dlg->seconds_spin()->setValue(seconds);
        accept ? dlg->accept() : dlg->reject();
    });
}

}  // namespace

// Mouse events are sent straight to cards that are never shown, and seconds pass by calling tick()
// by hand, so the counts are exact and no test waits for a real second.
class TestCardMouse : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        tmp_ = std::make_unique<testing::TempDataDir>();
        clock_ = std::make_unique<testing::FakeClock>();
        sound_ = std::make_unique<testing::FakeSoundBackend>();
    }
    // Takes things down in the reverse order of init(), so neither fake outlives the data
    // directory.
    void cleanup() {
        sound_.reset();
        clock_.reset();
        tmp_.reset();
    }

    void click_card_left_click_restarts_at_full_duration() {
        FixedBuff card(ClickTimer::from_json(record(60, 10)));
        QCOMPARE(card.remaining, 0);
        click(&card);
        QCOMPARE(card.remaining, 60);
        QVERIFY(card.running);
        QVERIFY(card.timer->isActive());
        QVERIFY(card._drag_block);  // a click timer never clears it
        // Each tick takes one second off, so five of them leave 55 of 60.
        for (int i = 0; i < 5; ++i) card.tick();
        QCOMPARE(card.remaining, 55);
        click(&card);  // counting: back to the full duration at once
        QCOMPARE(card.remaining, 60);
        card.pause_toggle();
        // A tick while paused must not count, so the card stays at 60.
        card.tick();
        QCOMPARE(card.remaining, 60);
        click(&card);  // paused: restarts and resumes
        QVERIFY(card.running);
        card.tick();
        QCOMPARE(card.remaining, 59);
        // Its left presses and left drags are swallowed.
        QVERIFY(send_left(&card, QEvent::MouseButtonPress));
        QVERIFY(send_left(&card, QEvent::MouseMove));
    }

    void hotkey_first_click_only_clears_drag_block() {
        DynamicBuff card(HotkeyTimer::from_json(record(30, 10)));
        // A hotkey card counts from the moment it is built: three ticks bring 30 down to 27 with
        // no click, whereas a click timer starts idle at 0.
        for (int i = 0; i < 3; ++i) card.tick();
        QVERIFY(card._drag_block);
        click(&card);
        QCOMPARE(card.remaining, 27);
        QVERIFY(!card._drag_block);
        // Now presses go on to the parent and a click restarts.
        QVERIFY(!send_left(&card, QEvent::MouseButtonPress));
        QVERIFY(!send_left(&card, QEvent::MouseMove));
        // The card ignored the press, yet it still remembered it, so this release completes a
        // click and restarts at 30.
        send_left(&card, QEvent::MouseButtonRelease);
        QCOMPARE(card.remaining, 30);
        // A paused hotkey card is resumed by a click.
        card.pause_toggle();
        click(&card);
        QVERIFY(card.running);
        QVERIFY(card.timer->isActive());
        // An Alt press puts the block back.
        send_left(&card, QEvent::MouseButtonPress, Qt::AltModifier);
        QVERIFY(card._drag_block);
        // The Alt press is not remembered as the start of a click.
        QVERIFY(!card._pressed);
    }

    void hover_and_leave() {
        DynamicBuff card(HotkeyTimer::from_json(record(30, 10)));
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&card, &enter);
        QVERIFY(card._hover);
        send_left(&card, QEvent::MouseButtonPress);
        QVERIFY(card._pressed);
        // Leaving clears the pressed state along with the hover, so the press made before it no
        // longer counts as half of a click.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&card, &leave);
        QVERIFY(!card._hover);
        QVERIFY(!card._pressed);
    }

    void menus_have_their_entries() {
        FixedBuff fixed(ClickTimer::from_json(record(30, 10)));
        QStringList texts;
        // Separators become "-" so that one list comparison covers the texts, their order and
        // their grouping.
        for (QAction* a : fixed.menu->actions()) texts << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(texts, QStringList({"일시정지 / 재개", "남은 시간 변경", "-", "버프 해제", "-",
                                     "설정창 열기"}));
        DynamicBuff dyn(HotkeyTimer::from_json(record(30, 10)));
        texts.clear();
        for (QAction* a : dyn.card_menu()->actions()) texts << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(texts, QStringList({"타이머 제거", "일시정지 / 재개", "-", "설정창 열기"}));
        QSignalSpy spy(&dyn, &BuffWidget::removed);
        dyn.card_menu()->actions().first()->trigger();
        QCOMPARE(spy.count(), 1);
    }

    void change_remaining_semantics() {
        // An end sound is configured so that the silence checked after 0:00 means something.
        set_stored("fixed_end_sound", "end.wav");
        FixedBuff card(ClickTimer::from_json(record(600, 10)));
        // 0:00 leaves it idle and plays nothing.
        answer_remaining_dialog(0, 0);
        card.change_remaining();
        QVERIFY(!card.running);
        QVERIFY(!card.timer->isActive());
        card.tick();
        QVERIFY(sound_->plays.isEmpty());

        // 0:30 counts from 30, duration unchanged, the alert fires again.
        answer_remaining_dialog(0, 30);
        card.change_remaining();
        QCOMPARE(card.remaining, 30);
        QCOMPARE(card.duration, 600);
        QVERIFY(card.running);
        QVERIFY(card.timer->isActive());
        // 30 - 20 = 10 reaches alert_sec, which plays the first alert.
        for (int i = 0; i < 20; ++i) card.tick();
        QCOMPARE(sound_->plays.size(), 1);
        answer_remaining_dialog(0, 15);
        card.change_remaining();
        // A new remaining time clears the alert flag. Counting from 15 reaches 10 again after five
        // ticks and plays a second alert.
        QVERIFY(!card.alerted);
        for (int i = 0; i < 5; ++i) card.tick();
        QCOMPARE(sound_->plays.size(), 2);

        // Cancel changes nothing.
        answer_remaining_dialog(9, 9, false);
        card.change_remaining();
        // Still 10, where the last countdown stopped, and not the 9:09 typed into the rejected
        // dialog.
        QCOMPARE(card.remaining, 10);
        // The next click restarts at the full duration.
        click(&card);
        // Changing the remaining time left the duration alone, so a restart goes to 600 and not to
        // 15 or 30.
        QCOMPARE(card.remaining, 600);
    }

    void change_remaining_keeps_end_sound_flags() {
        set_stored("fixed_end_sound", "end.wav");
        // With two seconds and alert_sec 0, the run down to zero plays exactly one sound.
        FixedBuff card(ClickTimer::from_json(record(2, 0)));
        card.click_restart();
        card.tick();
        card.tick();
        QCOMPARE(sound_->plays.size(), 1);
        // Reaching zero a second time by this route belongs to the same run, so the play count
        // must stay at 1.
        card.apply_remaining_text(QStringLiteral("0:01"));
        card.tick();
        QCOMPARE(sound_->plays.size(), 1);  // already played in this run
        card.apply_remaining_text(QStringLiteral("oops"));
        QCOMPARE(card.remaining, 0);
    }

    void deactivate_stops_silently() {
        // Sets up a repeating alert: a known length for a.wav, and the repeat flag both in the
        // card's own record and in the stored list.
        sound_->known_durations[QStringLiteral("a.wav")] = 300;
        Json r = record(20, 5);
        r["repeat"] = true;
        set_stored("fixed_buffs", Json::array({r}));
        set_stored("fixed_end_sound", "end.wav");
        FixedBuff card(ClickTimer::from_json(r));
        card.click_restart();
        // 20 - 15 = 5 reaches alert_sec, so the alert has played once and its repeat timer exists.
        for (int i = 0; i < 15; ++i) card.tick();
        QVERIFY(card._alert_timer);
        card.deactivate();
        QCOMPARE(card.remaining, 0);
        QVERIFY(!card.running);
        QVERIFY(!card.alerted);
        QVERIFY(!card.timer->isActive());
        QCOMPARE(card._alert_timer, nullptr);
        // The stop request carries the card's own tag, the one that names its sounds.
        QCOMPARE(sound_->stops.last(), card._sound_tag);
        // An extra tick at zero must not be taken for a countdown that has just ended.
        card.tick();
        QCOMPARE(sound_->plays.size(), 1);  // the alert only; no end sound
    }

    void pause_toggle_restarts_the_second() {
        DynamicBuff card(HotkeyTimer::from_json(record(30, 0)));
        card.pause_toggle();
        QVERIFY(!card.running);
        QVERIFY(!card.timer->isActive());
        card.pause_toggle();
        QVERIFY(card.running);
        QVERIFY(card.timer->isActive());
        // The value is in milliseconds. More than 900 left means that resuming begins a whole new
        // second and does not finish the interrupted one.
        QCOMPARE(card.timer->remainingTime() > 900, true);
    }

  private:
    // Declared in the order init() builds them, so default destruction would also release the data
    // directory last.
    std::unique_ptr<testing::TempDataDir> tmp_;
    std::unique_ptr<testing::FakeClock> clock_;
    std::unique_ptr<testing::FakeSoundBackend> sound_;
};

QTEST_MAIN(TestCardMouse)
#include "test_card_mouse.moc"
