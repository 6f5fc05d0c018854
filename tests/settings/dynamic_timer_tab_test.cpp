/*
 * Drives the hotkey timer page of the settings window through its rows, buttons and preset
 * selector, and checks the saved config file, the row widgets and the live cards in the view
 * against each other. Tab builds the set-up: it stores presets, starts the view and replaces the
 * page's dialogs with lambdas that answer from its fields and log what was asked. A test sets
 * those answers, acts on a row or the page, then reads the file back through saved_cfg(), which
 * waits for pending writes. Countdown time passes through direct tick() calls, one second each.
 */
#include "app/app_style.h"
#include "config/config.h"
#include "config/config_owner.h"
#include "settings/dynamic_timer_tab.h"

#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include "overlay/overlay_test_fixture.h"
#include "settings/dynamic_row_compact.h"
#include "settings/end_sound_button.h"
#include "support/screenshots.h"
#include "support/stored_config.h"
#include "widgets/time_text.h"

using namespace velmora;
using namespace velmora::testing;

// Compares as Json, so a plain literal can stand on the right, and prints both sides when they
// differ. The left argument is written twice in the expansion, so pass nothing with side effects;
// repeated saved_cfg() calls merely read the file again. Like QVERIFY2 it returns from the
// enclosing function on failure, which must therefore return void.
#define JEQ(a, b) QVERIFY2((a) == Json(b), ((a).dump() + " != " + Json(b).dump()).c_str())

namespace {

// Reads the config back from disk, not from CFG, so a test sees what was really stored. A file
// that can't be opened gives a null Json and text that can't be parsed gives a discarded one,
// because parse() is told not to throw; comparisons against either then fail in the test.
Json saved_cfg() {
    wait_for_cfg_writes();
    QFile f(paths().CFG_PATH);
    if (!f.open(QIODevice::ReadOnly)) return Json();
    return Json::parse(f.readAll().toStdString(), nullptr, false);
}

// Lists the keys in iteration order. The expected lists rely on that being the order of insertion:
// a record that was removed and stored again shows up last.
QStringList keys_of(const Json& map) {
    QStringList keys;
    for (auto it = map.begin(); it != map.end(); ++it) keys << QString::fromStdString(it.key());
    return keys;
}

// Two presets: "사냥" (current, F1 and F2) and "보스" (F5).
Json two_presets() {
    Json hunt = Json{{"F1", hotkey_record("블레싱", 240, 10)}, {"F2", hotkey_record("속도", 120, 10)}};
    Json boss = Json{{"F5", hotkey_record("보스 타이머", 600, 30)}};
    return Json{{"preset1", Json{{"name", "사냥"}, {"buffs", hunt}}},
                {"preset2", Json{{"name", "보스"}, {"buffs", boss}}}};
}

// The view window with its settings window; the hotkey page's dialogs answer
// from the fields below and every message is recorded.
struct Tab {
    // The presets must contain the id given as current, because its buffs are copied into
    // dynamic_buffs, the working copy that the rows and the hotkeys use. The same timers thus
    // exist twice in the config, and several tests check that the two copies stay equal.
    explicit Tab(Json presets = two_presets(), const char* current = "preset1") {
        set_stored("dynamic_presets", presets);
        set_stored("dynamic_preset_current", current);
        set_stored("dynamic_buffs", presets[current]["buffs"]);
        save_cfg(CFG);
        // The config is stored first, so that the view and the settings window come up on these
        // presets. The dialogs can be replaced only afterwards, since start() is what creates the
        // page.
        f.start();
        tab = settings_window_of(*f.overlay)->dynamic_tab;
        // The lambdas hold this and read the fields at call time, so a test can change an answer
        // between two actions. It also means that a Tab must stay where it was built and can't be
        // copied.
        tab->dialogs.pick_entry = [this](QWidget*) { return next_entry; };
        tab->dialogs.pick_sound = [this](QWidget*, const QString&, const QString&, int) { return next_sound; };
        tab->dialogs.capture_key = [this](QWidget*, const QString&) { return next_key; };
        tab->dialogs.ask_text = [this](QWidget*, const QString& title, const QString& label,
                                       const QString& initial) {
            asks << title + "|" + label + "|" + initial;
            return next_text;
        };
        tab->dialogs.ask_yes_no = [this](QWidget*, const QString& title, const QString& text) {
            asks << title + "|" + text;
            return answer_yes;
        };
        tab->dialogs.show_message = [this](QWidget*, QMessageBox::Icon icon, const QString& title,
                                           const QString& text) {
            messages << QStringLiteral("%1|%2|%3").arg(icon == QMessageBox::Warning ? "warn" : "info", title, text);
        };
    }
    // An index past the last row gives nullptr, as QList::value() does for pointers.
    DynamicRowCompact* row(int i) { return tab->rows().value(i); }
    // Finds a row by the key it carries now, or returns nullptr. After a rebind the old key finds
    // nothing, so a test that goes on with the same row keeps its pointer.
    DynamicRowCompact* row(const QString& key) {
        for (DynamicRowCompact* r : tab->rows())
            if (r->key() == key) return r;
        return nullptr;
    }
    Overlay* overlay() { return f.overlay.get(); }
    // Writes each entry as "shown name=preset id", so one list comparison covers order, names and
    // ids.
    QStringList combo_items() const {
        QStringList items;
        for (int i = 0; i < tab->cmb_preset->count(); ++i)
            items << tab->cmb_preset->itemText(i) + "=" + tab->cmb_preset->itemData(i).toString();
        return items;
    }
    // Switches as a user's choice would, through the combo box's change signal. That signal comes
    // only when the index differs, so choosing the preset already selected does nothing, and an
    // unknown id selects no entry at all (index -1).
    void choose_preset(const QString& id) {
        tab->cmb_preset->setCurrentIndex(tab->cmb_preset->findData(id));
    }

    OverlayFixture f;
    DynamicTimerTab* tab = nullptr;
    // An empty map stands for a picker that was accepted without filling anything in. The optional
    // answers below start without a value, which the page takes as a cancelled dialog.
    std::optional<QVariantMap> next_entry = QVariantMap();
    std::optional<SoundChoice> next_sound;
    std::optional<QString> next_key;
    std::optional<QString> next_text;
    bool answer_yes = true;
    QStringList asks;
    QStringList messages;
};

Json buffs_with_keys(const QStringList& keys) {
    Json m = Json::object();
    for (const QString& k : keys) m[k.toStdString()] = hotkey_record("x", 30);
    return m;
}

// Only the keys matter to next_free_key(), so the timers themselves keep their default values.
std::vector<KeyedHotkeyTimer> timers_with_keys(const QStringList& keys) {
    std::vector<KeyedHotkeyTimer> timers;
    for (const QString& k : keys) timers.push_back({k, HotkeyTimer()});
    return timers;
}

// Spells out the expected order of candidate keys separately from the page's own list: F1 to F12,
// then the fifteen letters from Q to B along the keyboard rows, then 1 to 9 and 0. A change to the
// page's order has to be made here too.
QStringList first_candidates(int n) {
    QStringList all;
    for (int i = 1; i <= 12; ++i) all << QStringLiteral("F%1").arg(i);
    for (QChar c : QStringLiteral("QWERTASDFGZXCVB1234567890")) all << QString(c);
    return all.mid(0, n);
}

}  // namespace

class DynamicTimerTabTest : public QObject {
    Q_OBJECT
  private slots:
    void next_free_key_data();
    void next_free_key();
    void added_timers_take_f1_then_f2_then_q();
    void adding_with_every_key_taken_changes_nothing();
    void entry_rules_for_hotkey_timers_data();
    void entry_rules_for_hotkey_timers();
    void rebind_refusals_in_order_data();
    void rebind_refusals_in_order();
    void rebind_moves_the_record_and_keeps_the_others();
    void rebind_to_its_own_key_goes_through();
    void rebind_carries_a_running_card_over();
    void key_button_shows_the_whole_binding_data();
    void key_button_shows_the_whole_binding();
    void screenshot_of_long_key_buttons();
    void row_edits_reach_a_live_card();
    void duration_edit_ends_a_repeating_alert();
    void unchanged_duration_leaves_a_live_card_alone_data();
    void unchanged_duration_leaves_a_live_card_alone();
    void on_box_keeps_the_card_but_stops_the_key();
    void delete_removes_row_card_and_record();
    void preset_selector_lists_presets_and_switches();
    void switching_presets_drops_live_cards();
    void preset_delete_keeps_the_others_and_refuses_the_last();
    void preset_add_and_rename();
    void hand_edited_record_shows_the_models_reading();
    void numbers_written_as_text_are_kept();
    void rows_wait_until_the_page_shows();
    void screenshot_of_the_page();
};

void DynamicTimerTabTest::next_free_key_data() {
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QStringList{} << "F1";
    QTest::newRow("F1 taken") << QStringList{"F1"} << "F2";
    QTest::newRow("gap") << QStringList{"F1", "F2", "F4"} << "F3";
    QTest::newRow("F1-F12") << first_candidates(12) << "Q";
    // Twelve F keys plus Q, W, E, R and T make 17 taken keys, so the next row of letters begins
    // with A.
    QTest::newRow("letters in their order") << first_candidates(17) << "A";
    // 12 F keys and 15 letters are taken, 27 in all, which leaves the digits.
    QTest::newRow("digits after B") << first_candidates(27) << "1";
    QTest::newRow("zero last") << first_candidates(36) << "0";
    // 12 + 15 + 10 = 37 candidates: with all of them taken there is no key left to offer.
    QTest::newRow("all 37") << first_candidates(37) << "";
    // A binding with a modifier is a different key, so Ctrl+F1 does not block F1.
    QTest::newRow("other keys do not count") << QStringList{"Ctrl+F1", "Alt+Q", "Pause"} << "F1";
}

void DynamicTimerTabTest::next_free_key() {
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);
    const std::optional<QString> key = DynamicTimerTab::next_free_key(timers_with_keys(taken));
    QCOMPARE(key.value_or(QString()), expected);
}

void DynamicTimerTabTest::added_timers_take_f1_then_f2_then_q() {
    Tab t(Json{{"preset1", Json{{"name", "빈"}, {"buffs", Json::object()}}}});
    t.next_entry = QVariantMap{{"name", "블레싱"}, {"duration_sec", 240}};
    t.tab->add_dynamic_buff();
    t.tab->add_dynamic_buff();
    QCOMPARE(keys_of(saved_cfg()["dynamic_buffs"]), (QStringList{"F1", "F2"}));
    QCOMPARE(t.row(0)->btn_key->text(), QStringLiteral("F1"));
    QCOMPARE(t.row(1)->btn_key->text(), QStringLiteral("F2"));
    // The saved current preset holds the same timers.
    QCOMPARE(keys_of(saved_cfg()["dynamic_presets"]["preset1"]["buffs"]), (QStringList{"F1", "F2"}));
    // With the two timers above, ten more fill F1 to F12. The one added after the loop is the
    // thirteenth and has to move on to Q.
    for (int i = 0; i < 10; ++i) t.tab->add_dynamic_buff();
    t.tab->add_dynamic_buff();
    QCOMPARE(keys_of(saved_cfg()["dynamic_buffs"]).last(), QStringLiteral("Q"));
    QCOMPARE(t.tab->rows().size(), 13);
    // The key works at once: the new binding starts a card.
    t.overlay()->spawn_dynamic_slot("Q");
    QVERIFY(t.overlay()->cards().dynamic_card("Q"));
}

void DynamicTimerTabTest::adding_with_every_key_taken_changes_nothing() {
    Tab t(Json{{"preset1", Json{{"name", "가득"}, {"buffs", buffs_with_keys(first_candidates(37))}}}});
    const QByteArray before = t.f.dir.read_file(paths().CFG_PATH);
    // The entry picker would answer with an accepted entry here, so the unchanged file comes from
    // the lack of a key and not from a cancel.
    t.tab->add_dynamic_buff();
    QCOMPARE(t.messages.size(), 1);
    QVERIFY(t.messages[0].startsWith("info|타이머 추가|"));
    QCOMPARE(t.f.dir.read_file(paths().CFG_PATH), before);
    QCOMPARE(t.tab->rows().size(), 37);
}

void DynamicTimerTabTest::entry_rules_for_hotkey_timers_data() {
    QTest::addColumn<QVariantMap>("entry");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("alert");
    QTest::addColumn<QString>("name");
    // The alert is 10 seconds before the end, but at most one second less than the duration: 5
    // gives 4, 8 gives 7, 1 gives 0, and 30 keeps 10. It therefore never falls on the very start
    // of the countdown.
    QTest::newRow("5 s") << QVariantMap{{"name", "짧은 것"}, {"duration_sec", 5}} << "0:05" << "0:04" << "짧은 것";
    QTest::newRow("no duration") << QVariantMap{} << "0:30" << "0:10" << "단축키 타이머";
    QTest::newRow("8 s") << QVariantMap{{"duration_sec", 8}} << "0:08" << "0:07" << "단축키 타이머";
    QTest::newRow("1 s") << QVariantMap{{"duration_sec", 1}} << "0:01" << "0:00" << "단축키 타이머";
    // A duration that is no number falls back to 30 seconds, and a name of blanks to the default
    // name, just as if both were missing.
    QTest::newRow("not a number") << QVariantMap{{"duration_sec", "?"}, {"name", "  "}} << "0:30" << "0:10"
                                  << "단축키 타이머";
}

void DynamicTimerTabTest::entry_rules_for_hotkey_timers() {
    QFETCH(QVariantMap, entry);
    QFETCH(QString, duration);
    QFETCH(QString, alert);
    QFETCH(QString, name);
    Tab t(Json{{"preset1", Json{{"name", "빈"}, {"buffs", Json::object()}}}});
    t.next_entry = entry;
    t.tab->add_dynamic_buff();
    QCOMPARE(t.row(0)->edit_duration->text(), duration);
    QCOMPARE(t.row(0)->edit_alert->text(), alert);
    QCOMPARE(t.row(0)->edit_name->text(), name);
    const Json rec = saved_cfg()["dynamic_buffs"]["F1"];
    JEQ(rec["enabled"], true);
    JEQ(rec["repeat"], false);
    JEQ(rec["sound"], "");
    // Pins the exact fields of a new record and their order. There is no "vol" among them, unlike
    // in the records made by hotkey_record().
    QCOMPARE(keys_of(rec), (QStringList{"name", "icon", "duration", "alert_sec", "sound", "enabled", "repeat"}));
}

void DynamicTimerTabTest::rebind_refusals_in_order_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pause_key");
    QTest::addColumn<QString>("message");
    QTest::newRow("reserved") << "capslock" << "" << "warn|예약 키|CapsLock 는 상태창 고정/해제 전용 키라서 사용할 수 없습니다.";
    QTest::newRow("taken") << "F2" << "" << "warn|중복 키|이미 사용 중인 키입니다.";
    QTest::newRow("pause key") << "Pause" << "" << "warn|토글키 충돌|동적버프 단축키는 토글키와 겹칠 수 없습니다.";
    QTest::newRow("reserved before taken") << "CapsLock" << "" << "warn|예약 키|CapsLock 는 상태창 고정/해제 전용 키라서 사용할 수 없습니다.";
    // F2 is bound to another timer and is the pause key as well, so two refusals apply and the
    // message tells which check comes first.
    QTest::newRow("taken before pause") << "F2" << "F2" << "warn|중복 키|이미 사용 중인 키입니다.";
    // The typed key and the setting differ in case, yet they have to be recognised as the same
    // key.
    QTest::newRow("own pause key setting") << "alt+p" << "Alt+P" << "warn|토글키 충돌|동적버프 단축키는 토글키와 겹칠 수 없습니다.";
}

void DynamicTimerTabTest::rebind_refusals_in_order() {
    QFETCH(QString, typed);
    QFETCH(QString, pause_key);
    QFETCH(QString, message);
    Json presets = two_presets();
    // A hand-edited binding on the reserved key makes it both reserved and taken.
    presets["preset1"]["buffs"]["CapsLock"] = hotkey_record("잠금", 30);
    Tab t(presets);
    set_stored("hotkeys_toggle_key", pause_key.toStdString());
    // Saves the pause key before the file is read for comparison. Without this the comparison
    // below would start from a file that lacks the setting.
    save_cfg(CFG);
    const QByteArray before = t.f.dir.read_file(paths().CFG_PATH);
    t.next_key = typed;
    t.row("F1")->on_key_clicked();
    // Comparing the whole list also proves that just one message appears, even where two refusals
    // apply.
    QCOMPARE(t.messages, QStringList{message});
    QCOMPARE(t.f.dir.read_file(paths().CFG_PATH), before);
    QCOMPARE(t.row(0)->key(), QStringLiteral("F1"));
    QCOMPARE(t.row(0)->btn_key->text(), QStringLiteral("F1"));

    // A cancel or a capture that normalises to nothing stops without a message.
    t.messages.clear();
    for (const std::optional<QString>& k : {std::optional<QString>(), std::optional<QString>(" + ")}) {
        t.next_key = k;
        t.row("F1")->on_key_clicked();
    }
    QVERIFY(t.messages.isEmpty());
    QCOMPARE(t.f.dir.read_file(paths().CFG_PATH), before);
}

void DynamicTimerTabTest::rebind_moves_the_record_and_keeps_the_others() {
    Tab t;
    t.overlay()->spawn_dynamic_slot("F1");
    QVERIFY(t.overlay()->cards().dynamic_card("F1"));
    const Json before = saved_cfg();
    t.next_key = QStringLiteral("shift+f6");
    DynamicRowCompact* row = t.row("F1");
    row->on_key_clicked();
    QCOMPARE(t.messages, QStringList{"info|키 변경됨|F1 → Shift+F6"});
    const Json after = saved_cfg();
    // The moved record goes behind the others, and the key is stored in its normalised spelling
    // although "shift+f6" was typed.
    QCOMPARE(keys_of(after["dynamic_buffs"]), (QStringList{"F2", "Shift+F6"}));
    JEQ(after["dynamic_buffs"]["Shift+F6"], before["dynamic_buffs"]["F1"]);
    JEQ(after["dynamic_buffs"]["F2"], before["dynamic_buffs"]["F2"]);
    // The dumps are compared as well because Json equality treats 30 and 30.0 as equal, while
    // their text in the file would differ.
    QCOMPARE(after["dynamic_presets"]["preset2"].dump(2), before["dynamic_presets"]["preset2"].dump(2));
    QCOMPARE(after["dynamic_buffs"]["F2"].dump(2), before["dynamic_buffs"]["F2"].dump(2));
    JEQ(after["dynamic_presets"]["preset1"]["buffs"], after["dynamic_buffs"]);
    QCOMPARE(row->key(), QStringLiteral("Shift+F6"));
    QCOMPARE(row->btn_key->text(), QStringLiteral("Shift+F6"));
    QCOMPARE(t.tab->rows().indexOf(row), 0);  // the row keeps its place until the next rebuild
    QVERIFY(!t.overlay()->cards().has_dynamic("F1"));
    // The row edits the record under its new key.
    row->edit_name->setText(QStringLiteral("새 이름"));
    // setText() does not emit editingFinished, which the row waits for before it saves, so the
    // tests emit it themselves.
    emit row->edit_name->editingFinished();
    JEQ(saved_cfg()["dynamic_buffs"]["Shift+F6"]["name"], "새 이름");
    QVERIFY(!saved_cfg()["dynamic_buffs"].contains("F1"));
    // The new key starts the timer, the old one nothing.
    t.overlay()->spawn_dynamic_slot("F1");
    QVERIFY(!t.overlay()->cards().has_dynamic("F1"));
    t.overlay()->spawn_dynamic_slot("Shift+F6");
    QVERIFY(t.overlay()->cards().dynamic_card("Shift+F6"));
}

void DynamicTimerTabTest::rebind_to_its_own_key_goes_through() {
    Tab t;
    t.overlay()->spawn_dynamic_slot("F1");
    t.next_key = QStringLiteral("f1");
    t.row("F1")->on_key_clicked();
    QCOMPARE(t.messages, QStringList{"info|키 변경됨|F1 → F1"});
    // The key is in use, but by this very row, so it must not be refused as taken. The record is
    // still taken out and stored again, which is why F1 now stands behind F2.
    QCOMPARE(keys_of(saved_cfg()["dynamic_buffs"]), (QStringList{"F2", "F1"}));
    // Its running card stays as it was.
    DynamicBuff* card = t.overlay()->cards().dynamic_card("F1");
    QVERIFY(card);
    QCOMPARE(card->remaining, 240);
}

// The buff in the game does not start over because its key changed: the card
// counts on under the new key, and its alert reads the moved record.
void DynamicTimerTabTest::rebind_carries_a_running_card_over() {
    Json presets = two_presets();
    Json& rec = presets["preset1"]["buffs"]["F1"];
    // Short times keep the run easy to follow: the card starts at 30 and its alert is due at 10.
    // The repeating sound allows a check that the alert, too, follows the moved record.
    rec["duration"] = 30;
    rec["alert_sec"] = 10;
    rec["sound"] = "bell.mp3";
    rec["repeat"] = true;
    Tab t(presets);
    t.f.sound.known_durations[QStringLiteral("bell.mp3")] = 400;
    t.overlay()->spawn_dynamic_slot("F1");
    t.overlay()->spawn_dynamic_slot("F2");
    QPointer<DynamicBuff> card = t.overlay()->cards().dynamic_card("F1");
    QVERIFY(card);
    for (int i = 0; i < 5; ++i) card->tick();
    // Counted after five ticks, at 25 seconds left and before any alert is due, so that a later
    // difference can come only from the rebind or the ticks after it.
    const int plays = t.f.sound.plays.size();
    const int stops = t.f.sound.stops.size();

    t.next_key = QStringLiteral("shift+wheelup");
    DynamicRowCompact* row = t.row("F1");
    row->on_key_clicked();
    QCOMPARE(row->btn_key->toolTip(), QStringLiteral("Shift+WheelUp"));
    // Had the rebind replaced the card and left the old one to deleteLater(), this flush would
    // destroy it and the QPointer below would be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(card);
    QCOMPARE(t.overlay()->cards().dynamic_card("Shift+WheelUp"), card.data());
    QVERIFY(!t.overlay()->cards().has_dynamic("F1"));
    // F2 and the rebound key: the move leaves no second card behind.
    QCOMPARE(t.overlay()->cards().dynamic_keys().size(), 2);
    QVERIFY(card->isVisibleTo(t.overlay()));
    QCOMPARE(card->remaining, 25);
    QCOMPARE(card->duration, 30);
    QVERIFY(card->running && card->timer->isActive());
    // Nothing is cut off and nothing plays anew.
    QCOMPARE(t.f.sound.plays.size(), plays);
    QCOMPARE(t.f.sound.stops.size(), stops);

    // From 25 down to 10, the alert second. Exactly one play is expected, and the repeat timer has
    // to be running from then on.
    for (int i = 0; i < 15; ++i) card->tick();
    QCOMPARE(card->remaining, 10);
    QCOMPARE(t.f.sound.plays.size(), plays + 1);
    QCOMPARE(t.f.sound.plays.last().value, QStringLiteral("bell.mp3"));
    QVERIFY(card->_alert_timer && card->_alert_timer->isActive());
    // The new key restarts it as the old one did.
    t.overlay()->spawn_dynamic_slot("Shift+WheelUp");
    QCOMPARE(card->remaining, 30);
}

void DynamicTimerTabTest::key_button_shows_the_whole_binding_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("whole");
    QTest::newRow("short") << "F1" << true;
    QTest::newRow("modifier and key") << "Shift+F6" << true;
    QTest::newRow("wheel") << "Shift+WheelUp" << true;
    QTest::newRow("three modifiers") << "Ctrl+Alt+F3" << true;
    // Too long for the button even at the smallest font, so the label has to be shortened; the
    // tooltip still gives the whole key.
    QTest::newRow("too long") << "Ctrl+Alt+Shift+WheelDown" << false;
}

// As the player sees it: under the program's style sheet, with the page shown.
void DynamicTimerTabTest::key_button_shows_the_whole_binding() {
    QFETCH(QString, key);
    QFETCH(bool, whole);
    qApp->setStyleSheet(APP_STYLE_SHEET);
    // The guard restores the plain style even when a QVERIFY leaves the function early; otherwise
    // the sheet would carry over into the tests that follow. It is declared before the Tab, so the
    // windows are destroyed before the style changes back.
    auto unstyle = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    Tab t(Json{{"preset1", Json{{"name", "키"}, {"buffs", Json{{key.toStdString(), hotkey_record("x", 30)}}}}}});
    SettingsWindow* win = settings_window_of(*t.overlay());
    // Page 2 is the hotkey page. It has to be on screen for the button to have its final size and
    // style.
    win->tabs->setCurrentIndex(2);
    win->show();
    QVERIFY(QTest::qWaitForWindowExposed(win));
    KeyBindingButton* b = t.row(0)->btn_key;
    QCOMPARE(b->width(), 56);
    QCOMPARE(b->text(), key);
    QCOMPARE(b->toolTip(), key);

    const KeyBindingButton::Label label = b->fitted_label();
    const QRect area = b->label_rect();
    // For the 56 pixel button the columns run from 0 to 55, so the label has to lie within 1 to 54
    // and leaves the outermost pixel on both sides to the frame.
    QVERIFY2(area.left() > 0 && area.right() < b->width() - 1, "the label stays inside the frame");
    QVERIFY2(QFontMetrics(label.font).horizontalAdvance(label.text) <= area.width(),
             qPrintable(label.text + " is clipped"));
    // Fitting may make the font smaller and narrower, but not beyond these two limits, so that the
    // text stays readable.
    QVERIFY(label.font.pixelSize() >= KeyBindingButton::MIN_PIXEL_SIZE);
    QVERIFY(label.font.stretch() >= KeyBindingButton::MIN_STRETCH);
    if (whole) {
        QCOMPARE(label.text, key);
    } else {
        // A shortened label ends in an ellipsis. Without it the rest must be the beginning of the
        // key, and a length above 6 with the ellipsis means that at least six characters of the
        // key are left, as in "Ctrl+A".
        QVERIFY2(label.text.endsWith(QChar(0x2026)), qPrintable(label.text));
        QVERIFY2(key.startsWith(label.text.chopped(1)) && label.text.size() > 6, qPrintable(label.text));
    }
    // What fits as it is keeps the style's font.
    if (key == "F1") QCOMPARE(label.font.pixelSize(), b->font().pixelSize());
}

void DynamicTimerTabTest::screenshot_of_long_key_buttons() {
    qApp->setStyleSheet(APP_STYLE_SHEET);
    auto unstyle = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    Json buffs = Json::object();
    for (const char* k : {"F1", "Shift+F6", "Ctrl+Alt+F3", "Alt+WheelUp", "Shift+WheelUp",
                          "Ctrl+WheelDown", "Ctrl+Alt+Shift+WheelDown"})
        buffs[k] = hotkey_record("블레싱", 240, 10);
    Tab t(Json{{"preset1", Json{{"name", "긴 키"}, {"buffs", buffs}}}});
    SettingsWindow* win = settings_window_of(*t.overlay());
    win->tabs->setCurrentIndex(2);
    win->show();
    QVERIFY(QTest::qWaitForWindowExposed(win));
    QRect rows;
    // Joins the rectangles of all rows in window coordinates, which grab() expects. The first
    // union starts from a null rectangle, which adds nothing to the result.
    for (DynamicRowCompact* r : t.tab->rows()) rows |= QRect(r->mapTo(win, QPoint(0, 0)), r->size());
    QVERIFY(win->grab(rows.adjusted(0, -2, 0, 2)).save(screenshot_path("hotkey_key_buttons.png")));
}

void DynamicTimerTabTest::row_edits_reach_a_live_card() {
    Tab t;
    t.overlay()->spawn_dynamic_slot("F1");
    DynamicBuff* card = t.overlay()->cards().dynamic_card("F1");
    QVERIFY(card);
    for (int i = 0; i < 50; ++i) card->tick();
    // 240 seconds less 50 ticks. The card is well into its run, so a restart can be told from a
    // card that just counts on.
    QCOMPARE(card->remaining, 190);
    DynamicRowCompact* row = t.row("F1");

    row->edit_duration->setText(QStringLiteral("1:30:00"));
    emit row->edit_duration->editingFinished();
    // 1:30:00 is 3600 + 1800 = 5400 seconds. A new length also restarts the live card, so
    // remaining jumps from 190 to the full 5400.
    JEQ(saved_cfg()["dynamic_buffs"]["F1"]["duration"], 5400);
    QCOMPARE(card->duration, 5400);
    QCOMPARE(card->remaining, 5400);
    QVERIFY(!card->alerted);

    row->edit_duration->setText(QStringLiteral("1:75"));
    emit row->edit_duration->editingFinished();
    // 1:75 is not read as 135 seconds. The field goes back to the stored value, written in its
    // usual form: 5400 seconds are 90 minutes, hence 90:00 and not the 1:30:00 typed before.
    QCOMPARE(row->edit_duration->text(), QStringLiteral("90:00"));
    JEQ(saved_cfg()["dynamic_buffs"]["F1"]["duration"], 5400);

    row->edit_alert->setText(QStringLiteral("0:20"));
    emit row->edit_alert->editingFinished();
    QCOMPARE(card->alert_sec, 20);
    // A new alert time reaches the card without starting it over, unlike a new duration.
    QCOMPARE(card->remaining, 5400);

    t.next_sound = SoundChoice{QStringLiteral("bell.mp3"), 40};
    row->on_sound_clicked();
    QCOMPARE(card->sound, QStringLiteral("bell.mp3"));
    QCOMPARE(card->sound_vol, 40);
    row->on_repeat_clicked();
    QCOMPARE(row->btn_repeat->text(), QStringLiteral("반복"));
    JEQ(saved_cfg()["dynamic_buffs"]["F1"]["repeat"], true);

    // The name waits for the card's next start.
    row->edit_name->setText(QStringLiteral("다른 이름"));
    emit row->edit_name->editingFinished();
    QCOMPARE(card->name, QStringLiteral("블레싱"));
    JEQ(saved_cfg()["dynamic_buffs"]["F1"]["name"], "다른 이름");
}

// The countdown starts over from the new length: its alert must not go on
// repeating through it, just as a new press of the key ends it.
void DynamicTimerTabTest::duration_edit_ends_a_repeating_alert() {
    Json presets = two_presets();
    presets["preset1"]["buffs"]["F1"]["sound"] = "loop.wav";
    presets["preset1"]["buffs"]["F1"]["repeat"] = true;
    Tab t(presets);
    t.f.sound.known_durations[QStringLiteral("loop.wav")] = 400;
    t.overlay()->spawn_dynamic_slot("F1");
    DynamicBuff* card = t.overlay()->cards().dynamic_card("F1");
    QVERIFY(card);
    // The timer lasts 240 seconds with its alert at 10, so 230 ticks bring it exactly to the
    // alert, and the repeating begins.
    for (int i = 0; i < 230; ++i) card->tick();
    QVERIFY(card->_alert_timer && card->_alert_timer->isActive());

    DynamicRowCompact* row = t.row("F1");
    row->edit_duration->setText(QStringLiteral("5:00"));
    emit row->edit_duration->editingFinished();
    QCOMPARE(card->remaining, 300);
    QCOMPARE(card->_alert_timer, nullptr);
    // Counted after the edit, so the alert of the first run is left out. The new run starts at 300
    // and reaches its alert second, 10, after 290 ticks.
    const int plays = t.f.sound.plays.size();
    // The new run alerts again at its own alert second.
    for (int i = 0; i < 290; ++i) card->tick();
    QVERIFY(card->alerted);
    QCOMPARE(t.f.sound.plays.size(), plays + 1);
}

void DynamicTimerTabTest::unchanged_duration_leaves_a_live_card_alone_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("remaining");
    QTest::newRow("Enter") << "enter" << "4:00" << 190;
    // QLineEdit emits editingFinished on Enter and again when it loses the focus, so a single edit
    // can arrive twice.
    QTest::newRow("Enter, then leaving the field") << "enter twice" << "4:00" << 190;
    QTest::newRow("OK in the popup") << "popup" << "4:00" << 190;
    // The text differs but the length does not: 0:04:00 is 240 seconds as well. What counts is the
    // parsed value.
    QTest::newRow("same length written otherwise") << "enter" << "0:04:00" << 190;
    // The counter-example: 241 differs from 240, so the card starts over at 241 instead of keeping
    // its 190.
    QTest::newRow("a real change") << "popup" << "4:01" << 241;
}

// Only a new length starts a running hotkey card over: it has to keep matching
// the buff in the game.
void DynamicTimerTabTest::unchanged_duration_leaves_a_live_card_alone() {
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(int, remaining);
    Tab t;
    t.overlay()->spawn_dynamic_slot("F1");
    DynamicBuff* card = t.overlay()->cards().dynamic_card("F1");
    QVERIFY(card);
    for (int i = 0; i < 50; ++i) card->tick();
    QCOMPARE(card->remaining, 190);
    DynamicRowCompact* row = t.row("F1");
    QCOMPARE(row->edit_duration->text(), QStringLiteral("4:00"));

    // The timer is set before the click because the click opens a modal dialog and does not return
    // until it closes. The lambda then runs inside the dialog's own event loop, fills in the
    // values and accepts.
    if (how == "popup") {
        // The dialog opens on a left click into the field; set it and press OK.
        QTimer::singleShot(0, [text] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dlg) return;
            const QList<QSpinBox*> spins = dlg->findChildren<QSpinBox*>();
            const int total = parse_ms(text).value_or(0);
            // Minutes come first and seconds second: for 4:01 the total of 241 gives 4 and 1.
            if (spins.size() == 2) {
                spins[0]->setValue(total / 60);
                spins[1]->setValue(total % 60);
            }
            dlg->accept();
        });
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // Returns after the dialog has been accepted, so the card can be checked right away.
        QApplication::sendEvent(row->edit_duration, &press);
    } else {
        row->edit_duration->setText(text);
        emit row->edit_duration->editingFinished();
        if (how == "enter twice") emit row->edit_duration->editingFinished();
    }
    QCOMPARE(card->remaining, remaining);
    // The expected remaining time also tells the cases apart: 190 means that the length was left
    // alone and 240 is still stored.
    JEQ(saved_cfg()["dynamic_buffs"]["F1"]["duration"], remaining == 190 ? 240 : 241);
}

void DynamicTimerTabTest::on_box_keeps_the_card_but_stops_the_key() {
    Tab t;
    t.overlay()->spawn_dynamic_slot("F1");
    DynamicBuff* card = t.overlay()->cards().dynamic_card("F1");
    card->tick();
    const int left = card->remaining;
    t.row("F1")->chk->setChecked(false);
    JEQ(saved_cfg()["dynamic_buffs"]["F1"]["enabled"], false);
    // The same object with the same time left, so unticking neither rebuilds nor restarts the
    // card. What changes is that the key no longer counts as enabled.
    QCOMPARE(t.overlay()->cards().dynamic_card("F1"), card);
    QCOMPARE(card->remaining, left);
    QVERIFY(!config().hotkey_timer_enabled("F1"));
}

void DynamicTimerTabTest::delete_removes_row_card_and_record() {
    Tab t;
    t.overlay()->spawn_dynamic_slot("F2");
    QVERIFY(t.overlay()->cards().dynamic_card("F2"));
    const Json before = saved_cfg();
    // Building the menu without opening it lets the test trigger its action directly, with no
    // event loop.
    QMenu* menu = t.row("F2")->build_context_menu();
    QCOMPARE(menu->actions()[0]->text(), QStringLiteral("버프 삭제: 속도"));
    menu->actions()[0]->trigger();
    QVERIFY(t.messages.isEmpty() && t.asks.isEmpty());  // no question
    const Json after = saved_cfg();
    QCOMPARE(keys_of(after["dynamic_buffs"]), QStringList{"F1"});
    JEQ(after["dynamic_buffs"]["F1"], before["dynamic_buffs"]["F1"]);
    JEQ(after["dynamic_presets"]["preset2"], before["dynamic_presets"]["preset2"]);
    QCOMPARE(t.tab->rows().size(), 1);
    QVERIFY(!t.overlay()->cards().has_dynamic("F2"));
}

void DynamicTimerTabTest::preset_selector_lists_presets_and_switches() {
    Json presets = two_presets();
    // A name of blanks can't be shown, so the selector falls back to the preset's id.
    presets["preset3"] = Json{{"name", "  "}, {"buffs", Json::object()}};
    Tab t(presets, "preset2");
    QCOMPARE(t.combo_items(), (QStringList{"사냥=preset1", "보스=preset2", "preset3=preset3"}));
    QCOMPARE(t.tab->cmb_preset->currentData().toString(), QStringLiteral("preset2"));
    QCOMPARE(t.tab->rows().size(), 1);
    QCOMPARE(t.row(0)->key(), QStringLiteral("F5"));
    // An edit in the working copy survives a switch away and back.
    t.row(0)->edit_name->setText(QStringLiteral("보스 2"));
    emit t.row(0)->edit_name->editingFinished();
    t.choose_preset("preset1");
    QCOMPARE(keys_of(saved_cfg()["dynamic_buffs"]), (QStringList{"F1", "F2"}));
    JEQ(saved_cfg()["dynamic_preset_current"], "preset1");
    // The edit was made in the working copy, which the switch overwrote with the timers of
    // preset1. It survives because the edit had also reached the stored preset2.
    JEQ(saved_cfg()["dynamic_presets"]["preset2"]["buffs"]["F5"]["name"], "보스 2");
    QCOMPARE(t.tab->rows().size(), 2);
    // The new preset's keys work at once, the old one's do not.
    t.overlay()->spawn_dynamic_slot("F5");
    QVERIFY(!t.overlay()->cards().has_dynamic("F5"));
    t.overlay()->spawn_dynamic_slot("F1");
    QVERIFY(t.overlay()->cards().dynamic_card("F1"));
}

void DynamicTimerTabTest::switching_presets_drops_live_cards() {
    Tab t;
    t.overlay()->spawn_dynamic_slot("F1");
    t.overlay()->spawn_dynamic_slot("F2");
    QCOMPARE(t.overlay()->cards().dynamic_keys().size(), 2);
    t.choose_preset("preset2");
    QVERIFY(t.overlay()->cards().dynamic_keys().isEmpty());
    t.choose_preset("preset1");
    QVERIFY(t.overlay()->cards().dynamic_keys().isEmpty());  // they do not come back
    t.overlay()->spawn_dynamic_slot("F1");
    QVERIFY(t.overlay()->cards().dynamic_card("F1"));
}

void DynamicTimerTabTest::preset_delete_keeps_the_others_and_refuses_the_last() {
    Json presets = two_presets();
    presets["preset3"] = Json{{"name", "세번째"}, {"buffs", Json{{"Alt+J", hotkey_record("제이", 45, 5)}}}};
    Tab t(presets, "preset2");
    t.overlay()->spawn_dynamic_slot("F5");
    const Json before = saved_cfg();

    // The answer "no" comes first: the question has to appear, yet the file must stay as it was.
    t.answer_yes = false;
    t.tab->delete_preset();
    QCOMPARE(t.asks, QStringList{"프리셋 삭제|'보스' 프리셋을 삭제할까요?"});
    JEQ(saved_cfg(), before);

    t.answer_yes = true;
    t.tab->delete_preset();
    const Json after = saved_cfg();
    QCOMPARE(keys_of(after["dynamic_presets"]), (QStringList{"preset1", "preset3"}));
    JEQ(after["dynamic_presets"]["preset1"], before["dynamic_presets"]["preset1"]);
    JEQ(after["dynamic_presets"]["preset3"], before["dynamic_presets"]["preset3"]);
    // Deleting the current preset moves the selection to preset1, whose timers replace the working
    // copy. The card started from preset2 has no record any more and goes too.
    JEQ(after["dynamic_preset_current"], "preset1");
    JEQ(after["dynamic_buffs"], before["dynamic_presets"]["preset1"]["buffs"]);
    QCOMPARE(t.tab->cmb_preset->currentText(), QStringLiteral("사냥"));
    QCOMPARE(t.tab->rows().size(), 2);
    QVERIFY(t.overlay()->cards().dynamic_keys().isEmpty());
    // Byte for byte, key order included: the serialised presets are what they were.
    for (const char* id : {"preset1", "preset3"})
        QCOMPARE(after["dynamic_presets"][id].dump(2), before["dynamic_presets"][id].dump(2));

    // Two presets are left. The first call removes preset1 and makes preset3 current; the second
    // is already refused. The messages are cleared after that, so the list below holds the answer
    // to the third call alone.
    t.tab->delete_preset();
    t.tab->delete_preset();
    QCOMPARE(keys_of(saved_cfg()["dynamic_presets"]), QStringList{"preset3"});
    t.messages.clear();
    const QByteArray last = t.f.dir.read_file(paths().CFG_PATH);
    t.tab->delete_preset();
    QCOMPARE(t.messages, QStringList{"info|프리셋 삭제|프리셋은 최소 1개는 있어야 합니다."});
    QCOMPARE(t.f.dir.read_file(paths().CFG_PATH), last);
}

void DynamicTimerTabTest::preset_add_and_rename() {
    Json presets = two_presets();
    // This name takes the number 1, so the proposal must be number 2. The number comes from the
    // names in use and not from the count of presets, which would lead to 4.
    presets["preset3"] = Json{{"name", "프리셋 1"}, {"buffs", Json::object()}};
    Tab t(presets);
    t.overlay()->spawn_dynamic_slot("F1");
    t.next_text = QStringLiteral("   ");  // blanks take the proposed name
    t.tab->add_preset();
    QCOMPARE(t.asks, QStringList{"프리셋 추가|프리셋 이름|프리셋 2"});
    Json saved = saved_cfg();
    // Ids are numbered apart from the names: the new preset is called number 2 but is stored as
    // preset4, after the three that exist. It starts empty and becomes current at once, so the
    // working copy is emptied and the live card goes.
    JEQ(saved["dynamic_preset_current"], "preset4");
    // The extra parentheses are needed because the preprocessor splits macro arguments at commas
    // inside braces.
    JEQ(saved["dynamic_presets"]["preset4"], (Json{{"name", "프리셋 2"}, {"buffs", Json::object()}}));
    JEQ(saved["dynamic_buffs"], Json::object());
    QCOMPARE(t.tab->rows().size(), 0);
    QVERIFY(t.overlay()->cards().dynamic_keys().isEmpty());
    QCOMPARE(t.tab->cmb_preset->currentText(), QStringLiteral("프리셋 2"));

    t.asks.clear();
    t.next_text.reset();  // cancelled
    t.tab->add_preset();
    QCOMPARE(keys_of(saved_cfg()["dynamic_presets"]).size(), 4);

    t.next_text = QStringLiteral("  야간 사냥 ");
    // Blanks around a new name are cut off before it is stored. A name of nothing but blanks,
    // tried below, leaves the old name in place.
    t.tab->rename_preset();
    QCOMPARE(t.asks.last(), QStringLiteral("프리셋 이름변경|프리셋 이름|프리셋 2"));
    JEQ(saved_cfg()["dynamic_presets"]["preset4"]["name"], "야간 사냥");
    QCOMPARE(t.tab->cmb_preset->currentText(), QStringLiteral("야간 사냥"));
    t.next_text = QStringLiteral("  ");
    t.tab->rename_preset();
    JEQ(saved_cfg()["dynamic_presets"]["preset4"]["name"], "야간 사냥");
}

// A record edited by hand after loading shows as the model reads it; the row
// repairs nothing itself.
void DynamicTimerTabTest::hand_edited_record_shows_the_models_reading() {
    Json presets = two_presets();
    Tab t(presets);
    Json buffs = CFG["dynamic_buffs"];
    // An array where a record belongs: no field can be read, so the row shows the defaults for all
    // of them, 30 seconds with an alert at 10.
    buffs["F1"] = Json::array({1, 2});
    // Here the record is sound except for two fields, so only the duration and the name fall back
    // to defaults.
    buffs["F2"]["duration"] = "두 시간";
    buffs["F2"].erase("name");
    set_stored("dynamic_buffs", buffs);
    t.tab->rebuild_dynamic_rows();
    QCOMPARE(t.row("F1")->edit_name->text(), QStringLiteral("BUFF"));
    QCOMPARE(t.row("F1")->edit_duration->text(), QStringLiteral("0:30"));
    QCOMPARE(t.row("F1")->edit_alert->text(), QStringLiteral("0:10"));
    QCOMPARE(t.row("F2")->edit_name->text(), QStringLiteral("BUFF"));
    QCOMPARE(t.row("F2")->edit_duration->text(), QStringLiteral("0:30"));
    // Building the rows must only read. If the defaults were written back, the user's own text
    // would be lost.
    QCOMPARE(CFG["dynamic_buffs"], buffs);  // nothing rewritten
    JEQ(saved_cfg()["dynamic_presets"]["preset2"], two_presets()["preset2"]);
}

// "600" and "20" are valid: the row and a card started from the record agree
// on 10:00 with an alert at 0:20, and the file keeps what it holds.
void DynamicTimerTabTest::numbers_written_as_text_are_kept() {
    Json presets = two_presets();
    presets["preset1"]["buffs"]["F1"]["duration"] = "600";
    presets["preset1"]["buffs"]["F1"]["alert_sec"] = "20";
    Tab t(presets);
    const Json saved = saved_cfg()["dynamic_buffs"]["F1"];
    // Still text after loading and saving; the conversion to a number takes place when the row and
    // the card read the record.
    JEQ(saved["duration"], "600");
    JEQ(saved["alert_sec"], "20");
    QCOMPARE(t.row("F1")->edit_duration->text(), QStringLiteral("10:00"));
    QCOMPARE(t.row("F1")->edit_alert->text(), QStringLiteral("0:20"));
    t.overlay()->spawn_dynamic_slot("F1");
    DynamicBuff* card = t.overlay()->cards().dynamic_card("F1");
    QVERIFY(card);
    QCOMPARE(card->duration, 600);
    QCOMPARE(card->alert_sec, 20);
}

void DynamicTimerTabTest::rows_wait_until_the_page_shows() {
    Tab t;
    SettingsWindow* win = settings_window_of(*t.overlay());
    QWidget* page = win->tab_dynamic;
    // Another page has to be in front before the window opens, so that the hotkey page stays
    // hidden and has no reason to build its rows yet.
    win->tabs->setCurrentIndex(0);
    win->show();
    QVERIFY(QTest::qWaitForWindowExposed(win));
    QVERIFY(!page->isVisible());
    // Looks at the page's child widgets and not at rows(), through which other tests reach rows
    // without ever showing the window.
    QVERIFY(page->findChildren<DynamicRowCompact*>().isEmpty());
    win->tabs->setCurrentIndex(2);
    QTRY_COMPARE(page->findChildren<DynamicRowCompact*>().size(), 2);
    QCOMPARE(t.row(0)->key(), QStringLiteral("F1"));
    QCOMPARE(t.row(1)->key(), QStringLiteral("F2"));
    // A preset switch on the shown page builds its rows at once.
    t.choose_preset("preset2");
    // A row waiting for its deferred delete is still a child of the page and would be counted, so
    // such deletes are carried out first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(page->findChildren<DynamicRowCompact*>().size(), 1);
    QCOMPARE(page->findChildren<DynamicRowCompact*>().first()->key(), QStringLiteral("F5"));
}

void DynamicTimerTabTest::screenshot_of_the_page() {
    Json presets = two_presets();
    presets["preset1"]["buffs"]["F1"]["icon"] = "npc.png";
    presets["preset1"]["buffs"]["F2"]["sound"] = "bell.mp3";
    presets["preset1"]["buffs"]["F2"]["repeat"] = true;
    // A third row that shows what the other two lack: a modifier in the key, a spoken sound and an
    // unticked box.
    presets["preset1"]["buffs"]["Ctrl+Q"] = hotkey_record("어스 스파이크", 5, 4);
    presets["preset1"]["buffs"]["Ctrl+Q"]["sound"] = "tts:ko-KR-SunHiNeural";
    presets["preset1"]["buffs"]["Ctrl+Q"]["enabled"] = false;
    Tab t(presets);
    SettingsWindow* win = settings_window_of(*t.overlay());
    win->tabs->setCurrentIndex(2);
    win->show();
    QVERIFY(QTest::qWaitForWindowExposed(win));
    QVERIFY(win->grab().save(screenshot_path("hotkey_timer_tab.png")));
    t.tab->cmb_preset->showPopup();
    QTest::qWait(200);
    QWidget* popup = QApplication::activePopupWidget();
    QVERIFY(popup);
    QPixmap shot = win->grab();
    // The open list is a window of its own, so grabbing the settings window leaves it out. It is
    // painted in afterwards, at the distance between the two windows on the screen.
    QPainter p(&shot);
    p.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - win->mapToGlobal(QPoint(0, 0)), popup->grab());
    p.end();
    QVERIFY(shot.save(screenshot_path("hotkey_timer_preset_selector_open.png")));
    t.tab->cmb_preset->hidePopup();

    // The rebind boxes as the player sees them (shown without their own event loop).
    int shot_no = 0;
    t.tab->dialogs.show_message = [&](QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                      const QString& text) {
        QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
        box.show();
        // A failing QVERIFY leaves only this lambda. The failure is recorded, but the calling test
        // goes on.
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(box.grab().save(screenshot_path(QStringLiteral("hotkey_rebind_box_%1.png").arg(++shot_no))));
    };
    // One key for each outcome: CapsLock is reserved, F2 belongs to the second row, Pause is the
    // pause key, and F7 is free, so it brings the box that reports the change. F7 comes last
    // because it really rebinds the first row.
    for (const char* key : {"CapsLock", "F2", "Pause", "F7"}) {
        t.next_key = QString::fromLatin1(key);
        t.row(0)->on_key_clicked();
    }
    // Four keys, four boxes: a rebind without a message, or with more than one, would show up
    // here.
    QCOMPARE(shot_no, 4);
    QMenu* menu = t.row(1)->build_context_menu();
    // popup() returns at once, unlike exec(), so the open menu can be grabbed. It takes screen
    // coordinates, hence the mapping.
    menu->popup(t.row(1)->mapToGlobal(QPoint(60, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QVERIFY(menu->grab().save(screenshot_path("hotkey_timer_row_menu.png")));
    menu->hide();
}

QTEST_MAIN(DynamicTimerTabTest)
#include "dynamic_timer_tab_test.moc"
