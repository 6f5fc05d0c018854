/*
 * Drives the click-timer settings page against a live overlay and checks that an edit agrees in
 * the places it must reach: the row widgets, the stored configuration and the overlay cards. A
 * test builds a Tab with the records it needs, calls the page's slots or changes its widgets, then
 * reads back the saved file, the row text or the card. Dialogs never open, because callbacks hand
 * back values the test has set beforehand. CFG is shared global state, so a test that edits it
 * directly has to rebuild the rows and cards itself before expecting them to show the change.
 */
#include "config/config.h"
#include "settings/fixed_timer_tab.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include "audio/tts_voices.h"
#include "overlay/overlay_test_fixture.h"
#include "settings/end_sound_button.h"
#include "settings/fixed_row_compact.h"
#include "widgets/time_text.h"
#include "support/screenshots.h"
#include "support/stored_config.h"

using namespace velmora;
using namespace velmora::testing;

// Wrapping the expected value in Json makes the comparison type-aware, so a stored 600 and a
// stored "600" differ. Both arguments appear twice in the expansion, so pass only expressions that
// can be evaluated again without changing anything.
#define JEQ(a, b) QVERIFY2((a) == Json(b), ((a).dump() + " != " + Json(b).dump()).c_str())

namespace {

// Reads the file rather than CFG, so a passing check proves the edit was persisted and not just
// held in memory. Pending writes must finish first or the old contents could be read. A file that
// can't be opened yields null, and malformed JSON yields a discarded value instead of an
// exception.
Json saved_cfg() {
    wait_for_cfg_writes();
    QFile f(paths().CFG_PATH);
    if (!f.open(QIODevice::ReadOnly)) return Json();
    return Json::parse(f.readAll().toStdString(), nullptr, false);
}

// The view window with its settings window; the click-timer page's dialogs
// answer from the fields below instead of opening.
struct Tab {
    // The records go into the configuration before f.start(), so the overlay and settings window
    // come up with them already present. The tab pointer can only be fetched after that, since it
    // is reached through the running overlay.
    explicit Tab(Json fixed = Json::array()) {
        set_stored("fixed_buffs", std::move(fixed));
        save_cfg(CFG);
        f.start();
        tab = settings_window_of(*f.overlay)->fixed_tab;
        // The callbacks capture this and read the fields when called, so a test may change the
        // answer between two clicks. It also ties them to this object's address, so a Tab must
        // stay where it was built.
        tab->dialogs.pick_entry = [this](QWidget*) { return next_entry; };
        tab->dialogs.pick_sound = [this](QWidget*, const QString& title, const QString& sound, int vol) {
            // One string per request keeps title, current sound and opening volume together, for
            // example "클릭타이머 사운드 선택|bell.mp3|100".
            sound_asks << QStringLiteral("%1|%2|%3").arg(title, sound).arg(vol);
            return next_sound;
        };
        tab->dialogs.pick_icon_file = [this](QWidget*, const QString& title, const QString&) {
            icon_titles << title;
            return next_icon;
        };
    }
    // An index past the end gives a null pointer. Fetch the row again after a rebuild instead of
    // keeping the old pointer.
    FixedRowCompact* row(int i) { return tab->rows().value(i); }
    Overlay* overlay() { return f.overlay.get(); }

    OverlayFixture f;
    FixedTimerTab* tab = nullptr;
    // An empty map stands for an accepted dialog with no details, which still adds a record. The
    // sound and icon answers below start out as cancelled: no value and an empty path.
    std::optional<QVariantMap> next_entry = QVariantMap();
    std::optional<SoundChoice> next_sound;
    QString next_icon;
    QStringList sound_asks;
    QStringList icon_titles;
};

// setText() doesn't emit editingFinished, so the signal is sent by hand to reach the commit
// handler as Enter or loss of focus would.
void type_and_commit(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    emit edit->editingFinished();
}

}  // namespace

// Qt Test runs the private slots in declaration order. A slot ending in _data is not a test itself
// but fills the table for the slot of the same name, which then runs once per row.
class FixedTimerTabTest : public QObject {
    Q_OBJECT
  private slots:
    void ids_stay_unique_within_one_millisecond();
    void entry_gives_duration_alert_name_and_icon_data();
    void entry_gives_duration_alert_name_and_icon();
    void time_fields_accept_only_valid_times_data();
    void time_fields_accept_only_valid_times();
    void name_is_saved_at_every_keystroke_and_reaches_the_card();
    void speech_sound_turns_repeat_off();
    void repeat_off_silences_a_running_repetition();
    void duration_edit_ends_a_repeating_alert();
    void context_menu_deletes_every_record_with_the_id();
    void show_box_takes_the_card_off_the_view();
    void icon_inside_the_icons_folder_is_relative_outside_absolute();
    void hand_edited_record_shows_the_models_reading();
    void end_sound_button_text_and_choice();
    void screenshot_of_the_page();
};

void FixedTimerTabTest::ids_stay_unique_within_one_millisecond() {
    Tab t;
    // All three additions see the same wall time, so the time alone can't tell their ids apart.
    // The first takes ...123 and the next ones move on to the first free number, ...124 and
    // ...125.
    t.f.clock->set_wall(1'700'000'000'123);
    t.next_entry = QVariantMap{{"name", "블레싱"}, {"duration_sec", 240}};
    t.tab->add_fixed_buff();
    t.tab->add_fixed_buff();
    t.tab->add_fixed_buff();
    const Json saved = saved_cfg()["fixed_buffs"];
    QCOMPARE(int(saved.size()), 3);
    JEQ(saved[0]["id"], "npc1700000000123");
    JEQ(saved[1]["id"], "npc1700000000124");
    JEQ(saved[2]["id"], "npc1700000000125");
    QCOMPARE(t.tab->rows().size(), 3);
    // No rebuild is called here, so adding an entry must create its card by itself.
    for (const char* id : {"npc1700000000123", "npc1700000000124", "npc1700000000125"})
        QVERIFY(t.overlay()->cards().fixed_card(id));
}

// The alert is the smaller of 10 and the duration less one, so it falls inside the countdown: 8
// gives 7, 1 gives 0, 11 gives 10. A missing, zero, negative or non-numeric duration becomes 1800.
// Names are trimmed, and a missing one gets the default title.
void FixedTimerTabTest::entry_gives_duration_alert_name_and_icon_data() {
    QTest::addColumn<QVariantMap>("entry");
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("alert");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");
    QTest::newRow("no duration") << QVariantMap{{"name", "  버프  "}} << 1800 << 10 << "버프" << "";
    QTest::newRow("8 s") << QVariantMap{{"duration_sec", 8}} << 8 << 7 << "클릭 타이머" << "";
    QTest::newRow("1 s") << QVariantMap{{"duration_sec", 1}} << 1 << 0 << "클릭 타이머" << "";
    QTest::newRow("10 s") << QVariantMap{{"duration_sec", 10}} << 10 << 9 << "클릭 타이머" << "";
    QTest::newRow("11 s") << QVariantMap{{"duration_sec", 11}} << 11 << 10 << "클릭 타이머" << "";
    QTest::newRow("zero") << QVariantMap{{"duration_sec", 0}} << 1800 << 10 << "클릭 타이머" << "";
    QTest::newRow("negative") << QVariantMap{{"duration_sec", -5}} << 1800 << 10 << "클릭 타이머" << "";
    QTest::newRow("not a number") << QVariantMap{{"duration_sec", "길게"}} << 1800 << 10 << "클릭 타이머" << "";
    // The path loses its surrounding spaces and its backslashes become forward slashes, while the
    // leading icons folder is kept.
    QTest::newRow("icon path") << QVariantMap{{"icon_path", " icons\\skill\\AL_BLESSING.png "}} << 1800
                               << 10 << "클릭 타이머" << "icons/skill/AL_BLESSING.png";
}

void FixedTimerTabTest::entry_gives_duration_alert_name_and_icon() {
    QFETCH(QVariantMap, entry);
    QFETCH(int, duration);
    QFETCH(int, alert);
    QFETCH(QString, name);
    QFETCH(QString, icon);
    Tab t;
    t.next_entry = entry;
    t.tab->add_fixed_buff();
    const Json rec = saved_cfg()["fixed_buffs"][0];
    QCOMPARE(rec["duration"].get<int>(), duration);
    QCOMPARE(rec["alert_sec"].get<int>(), alert);
    QCOMPARE(QString::fromStdString(rec["name"]), name);
    QCOMPARE(QString::fromStdString(rec["icon"]), icon);
    // These values don't depend on the entry, so they must hold for every row of the table.
    JEQ(rec["show"], true);
    JEQ(rec["vol"], 100);
    JEQ(rec["repeat"], false);
    JEQ(rec["sound"], "");
    QCOMPARE(t.row(0)->edit_duration->text(), fmt_ms(duration));
    QCOMPARE(t.row(0)->edit_alert->text(), fmt_ms(alert));
    QCOMPARE(t.row(0)->btn_sound->text(), QStringLiteral("무음"));
}

// A typed time needs a colon and seconds below 60, so "90" and "1:75" leave the stored value
// alone. "1:30:00" is 3600 + 1800 = 5400 seconds and comes back as "90:00", because hours are
// folded into minutes on display. An alert of 2700 is kept even though the duration is 1800.
void FixedTimerTabTest::time_fields_accept_only_valid_times_data() {
    QTest::addColumn<bool>("alert_field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown_after_rebuild");
    QTest::newRow("90 refused") << false << "90" << 1800 << "30:00";
    QTest::newRow("1:75 refused") << false << "1:75" << 1800 << "30:00";
    QTest::newRow("garbage refused") << false << "abc" << 1800 << "30:00";
    QTest::newRow("1:30:00 accepted") << false << "1:30:00" << 5400 << "90:00";
    QTest::newRow("4:05 accepted") << false << "4:05" << 245 << "4:05";
    QTest::newRow("alert 90 refused") << true << "90" << 10 << "0:10";
    QTest::newRow("alert 0:45 accepted") << true << "0:45" << 45 << "0:45";
    QTest::newRow("alert beyond duration kept") << true << "45:00" << 2700 << "45:00";
}

void FixedTimerTabTest::time_fields_accept_only_valid_times() {
    QFETCH(bool, alert_field);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, shown_after_rebuild);
    Json rec = click_record("a", "가", 1800);
    rec["alert_sec"] = 10;
    Tab t(Json::array({rec}));
    QLineEdit* edit = alert_field ? t.row(0)->edit_alert : t.row(0)->edit_duration;
    type_and_commit(edit, typed);
    const char* key = alert_field ? "alert_sec" : "duration";
    QCOMPARE(CFG["fixed_buffs"][0][key].get<int>(), stored);
    // Only refused text is checked before the rebuild. Accepted text may still differ from its
    // normal form at this point, as "1:30:00" does from "90:00".
    if (!parse_ms(typed)) QCOMPARE(edit->text(), shown_after_rebuild);  // put back at once
    t.tab->rebuild_fixed_rows();
    // The field is looked up again because the rebuild may have replaced the row that edit points
    // into.
    QCOMPARE((alert_field ? t.row(0)->edit_alert : t.row(0)->edit_duration)->text(), shown_after_rebuild);
    if (!alert_field) QCOMPARE(t.overlay()->cards().fixed_card("a")->duration, stored);
}

void FixedTimerTabTest::name_is_saved_at_every_keystroke_and_reaches_the_card() {
    Tab t(Json::array({click_record("a", "가", 60)}));
    QLineEdit* name = t.row(0)->edit_name;
    name->setFocus();
    // Real key events are used and editing is never finished, so the save must come from the
    // typing itself. The trailing space has to survive, otherwise a name of several words couldn't
    // be typed.
    QTest::keyClicks(name, "xy ");
    QCOMPARE(QString::fromStdString(saved_cfg()["fixed_buffs"][0]["name"]), QStringLiteral("가xy "));
    QCOMPARE(t.overlay()->cards().fixed_card("a")->name, QStringLiteral("가xy "));
}

void FixedTimerTabTest::speech_sound_turns_repeat_off() {
    Json rec = click_record("a", "가", 60);
    rec["sound"] = "bell.mp3";
    rec["repeat"] = true;
    rec["vol"] = 0;
    Tab t(Json::array({rec}));
    FixedRowCompact* row = t.row(0);
    QCOMPARE(row->btn_repeat->text(), QStringLiteral("반복"));
    QCOMPARE(row->btn_sound->text(), QStringLiteral("bell"));
    // Speech can't repeat, so this choice must change three stored fields at once: the sound, its
    // volume and the repeat flag that was on.
    t.next_sound = SoundChoice{tts_sound_value("ko-KR-SunHiNeural"), 70};
    row->on_sound_clicked();
    QCOMPARE(t.sound_asks, QStringList{"클릭타이머 사운드 선택|bell.mp3|100"});  // zero opens as 100
    const Json saved = saved_cfg()["fixed_buffs"][0];
    JEQ(saved["sound"], "tts:ko-KR-SunHiNeural");
    JEQ(saved["vol"], 70);
    JEQ(saved["repeat"], false);
    QCOMPARE(row->btn_repeat->text(), QStringLiteral("1회"));
    QVERIFY(!row->btn_repeat->isEnabled());
    // The label shortens the voice to its bare name, dropping the locale and the Neural ending,
    // while the tooltip keeps the full stored value.
    QCOMPARE(row->btn_sound->text(), QStringLiteral("TTS - SunHi"));
    QCOMPARE(row->btn_sound->toolTip(), QStringLiteral("tts:ko-KR-SunHiNeural"));
    QCOMPARE(t.overlay()->cards().fixed_card("a")->sound, QStringLiteral("tts:ko-KR-SunHiNeural"));
    QCOMPARE(t.overlay()->cards().fixed_card("a")->sound_vol, 70);
    // A hand-set repeat on a speech value is put right by the button, never flipped on.
    Json list = CFG["fixed_buffs"];
    list[0]["repeat"] = true;
    set_stored("fixed_buffs", list);
    // The slot is called directly because the button is disabled and would ignore a click.
    row->on_repeat_clicked();
    JEQ(saved_cfg()["fixed_buffs"][0]["repeat"], false);
    // A cancelled dialog changes nothing.
    t.next_sound.reset();
    row->on_sound_clicked();
    JEQ(saved_cfg()["fixed_buffs"][0]["sound"], "tts:ko-KR-SunHiNeural");
}

void FixedTimerTabTest::repeat_off_silences_a_running_repetition() {
    Json rec = click_record("run", "달림", 310);
    rec["alert_sec"] = 305;
    rec["sound"] = "bell.mp3";
    rec["repeat"] = true;
    Tab t(Json::array({rec}));
    FixedBuff* card = t.overlay()->cards().fixed_card("run");
    card->click_restart();
    // The countdown starts at 310 and the alert is due at 305, so five ticks bring it exactly to
    // the alert.
    for (int i = 0; i < 5; ++i) card->tick();
    // Either timer counts as a running repetition: the one that repeats the sound or the one that
    // retries.
    QVERIFY(card->_alert_timer || card->_alert_retry_timer);
    // Stops recorded while the run was starting are dropped, so the check below sees only what the
    // button caused.
    t.f.sound.stops.clear();

    t.row(0)->on_repeat_clicked();
    JEQ(saved_cfg()["fixed_buffs"][0]["repeat"], false);
    QCOMPARE(t.row(0)->btn_repeat->text(), QStringLiteral("1회"));
    QVERIFY(!card->_alert_timer);
    QVERIFY(t.f.sound.stops.contains(card->_sound_tag));

    // Switching it back on silences nothing.
    t.f.sound.stops.clear();
    t.row(0)->on_repeat_clicked();
    QCOMPARE(t.row(0)->btn_repeat->text(), QStringLiteral("반복"));
    QVERIFY(t.f.sound.stops.isEmpty());
}

// A new length starts the countdown over; the old run's repetition ends with it.
void FixedTimerTabTest::duration_edit_ends_a_repeating_alert() {
    Json rec = click_record("run", "달림", 310);
    rec["alert_sec"] = 305;
    rec["sound"] = "loop.wav";
    rec["repeat"] = true;
    Tab t(Json::array({rec}));
    // Giving the sound a known length lets this test insist on the active repeat timer, where the
    // previous one also accepts a pending retry.
    t.f.sound.known_durations[QStringLiteral("loop.wav")] = 400;
    FixedBuff* card = t.overlay()->cards().fixed_card("run");
    card->click_restart();
    for (int i = 0; i < 5; ++i) card->tick();
    QVERIFY(card->_alert_timer && card->_alert_timer->isActive());

    type_and_commit(t.row(0)->edit_duration, QStringLiteral("20:00"));
    JEQ(saved_cfg()["fixed_buffs"][0]["duration"], 1200);
    // The remaining time is the full 1200, not 1200 less the five seconds already run. The cleared
    // alerted flag lets the new run raise its own alert.
    QCOMPARE(card->remaining, 1200);
    QCOMPARE(card->_alert_timer, nullptr);
    QVERIFY(!card->alerted);
}

void FixedTimerTabTest::context_menu_deletes_every_record_with_the_id() {
    Tab t(Json::array({click_record("keep", "남김", 60)}));
    // Duplicated ids can only come from a hand edit made after loading.
    CFG["fixed_buffs"].push_back(click_record("dup", "  중복  ", 60));
    CFG["fixed_buffs"].push_back(click_record("dup", "중복2", 60));
    save_cfg(CFG);
    // Changing CFG directly tells neither the page nor the overlay, so both are rebuilt. The rows
    // then stand in record order: keep, dup, dup.
    t.tab->rebuild_fixed_rows();
    t.overlay()->rebuild_fixed_widgets();
    QVERIFY(t.overlay()->cards().fixed_card("dup"));

    // Row 1 is the first duplicate. Its stored name has spaces around it, which the menu text
    // trims.
    QMenu* menu = t.row(1)->build_context_menu();
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions()[0]->text(), QStringLiteral("버프 삭제: 중복"));
    // Triggering the action runs the deletion without showing the menu. It works by id, so one
    // trigger removes both duplicates and leaves one record of three.
    menu->actions()[0]->trigger();

    const Json saved = saved_cfg()["fixed_buffs"];
    QCOMPARE(int(saved.size()), 1);
    JEQ(saved[0]["id"], "keep");
    QCOMPARE(t.tab->rows().size(), 1);
    QCOMPARE(t.row(0)->fixed_id(), QStringLiteral("keep"));
    QVERIFY(!t.overlay()->cards().has_fixed("dup"));
    QVERIFY(t.overlay()->cards().fixed_card("keep"));

    // An empty name reads "버프 삭제".
    Json list = CFG["fixed_buffs"];
    // Two spaces count as empty once trimmed. The row isn't rebuilt here, so the menu has to take
    // the name from the stored record when it is built.
    list[0]["name"] = "  ";
    set_stored("fixed_buffs", list);
    QCOMPARE(t.row(0)->build_context_menu()->actions()[0]->text(), QStringLiteral("버프 삭제"));
    // Every widget of the row opens the menu on a right click.
    for (QWidget* w : QList<QWidget*>{t.row(0), t.row(0)->chk, t.row(0)->edit_name, t.row(0)->edit_alert,
                                      t.row(0)->btn_sound, t.row(0)->btn_repeat, t.row(0)->btn_icon})
        QCOMPARE(w->contextMenuPolicy(), Qt::CustomContextMenu);
}

void FixedTimerTabTest::show_box_takes_the_card_off_the_view() {
    Tab t(Json::array({click_record("a", "가", 60), click_record("b", "나", 60)}));
    FixedBuff* card = t.overlay()->cards().fixed_card("a");
    // The layout may settle only after events are processed, so the check is retried instead of
    // made once.
    QTRY_VERIFY(t.overlay()->cards().cards_in_layout_order().contains(card));
    QVERIFY(t.row(0)->chk->isChecked());
    // setChecked() emits toggled but not clicked, so the handler has to listen to the state
    // change.
    t.row(0)->chk->setChecked(false);
    JEQ(saved_cfg()["fixed_buffs"][0]["show"], false);
    // The card is looked up by id again rather than through the earlier pointer, which a rebuild
    // of the view could leave dangling.
    QTRY_VERIFY(!t.overlay()->cards().cards_in_layout_order().contains(t.overlay()->cards().fixed_card("a")));
    QVERIFY(t.overlay()->cards().cards_in_layout_order().contains(t.overlay()->cards().fixed_card("b")));
    t.row(0)->chk->setChecked(true);
    QTRY_VERIFY(t.overlay()->cards().cards_in_layout_order().contains(t.overlay()->cards().fixed_card("a")));
}

void FixedTimerTabTest::icon_inside_the_icons_folder_is_relative_outside_absolute() {
    Tab t(Json::array({click_record("a", "가", 60)}));
    // Neither icon file is created by this test; the outcome rests on the path alone. Below the
    // icons folder only the remainder, "buffs/a.png", is stored, whereas the second path lies
    // elsewhere and is stored whole.
    const QString inside = QDir(paths().ICON_DIR).filePath("buffs/a.png");
    t.next_icon = inside;
    t.row(0)->on_icon_find();
    QCOMPARE(t.icon_titles, QStringList{"NPC버프 아이콘 선택"});
    JEQ(saved_cfg()["fixed_buffs"][0]["icon"], "buffs/a.png");

    const QString outside = QDir(t.f.dir.root()).filePath("elsewhere/b.png");
    t.next_icon = outside;
    t.row(0)->on_icon_find();
    QCOMPARE(QString::fromStdString(saved_cfg()["fixed_buffs"][0]["icon"]), outside);

    t.next_icon.clear();  // cancelled
    t.row(0)->on_icon_find();
    QCOMPARE(QString::fromStdString(saved_cfg()["fixed_buffs"][0]["icon"]), outside);

    t.row(0)->on_icon_clear();
    JEQ(saved_cfg()["fixed_buffs"][0]["icon"], "");
    QCOMPARE(t.overlay()->cards().fixed_card("a")->icon_name, QString());
}

// A record edited by hand after loading shows as the model reads it, which
// is how the card reads it too; the row repairs nothing itself, and "600" is
// a valid duration.
void FixedTimerTabTest::hand_edited_record_shows_the_models_reading() {
    Tab t(Json::array({click_record("a", "가", 60), click_record("b", "나", 60)}));
    Json list = CFG["fixed_buffs"];
    // Each odd value has its own reading: an unreadable duration shows 1800 seconds as "30:00", a
    // missing name gets the default, an array as sound becomes its JSON text, and " 20 " counts as
    // 20. In the second record an object as alert falls back to 10, and the number 7 is shown as
    // text.
    list[0]["duration"] = "길게";
    list[0].erase("name");
    list[0]["sound"] = Json::array({1, 2});
    list[0]["alert_sec"] = " 20 ";
    list[1]["alert_sec"] = Json::object({{"x", 1}});
    list[1]["name"] = 7;
    list[1]["duration"] = "600";
    set_stored("fixed_buffs", list);
    t.tab->rebuild_fixed_rows();
    t.overlay()->rebuild_fixed_widgets();
    QCOMPARE(t.row(0)->edit_name->text(), QStringLiteral("NPC 버프"));
    QCOMPARE(t.row(0)->edit_duration->text(), QStringLiteral("30:00"));
    QCOMPARE(t.row(0)->btn_sound->toolTip(), QStringLiteral("[1,2]"));
    QCOMPARE(t.row(0)->edit_alert->text(), QStringLiteral("0:20"));
    QCOMPARE(t.row(1)->edit_alert->text(), QStringLiteral("0:10"));
    QCOMPARE(t.row(1)->edit_name->text(), QStringLiteral("7"));
    QCOMPARE(t.row(1)->edit_duration->text(), QStringLiteral("10:00"));
    FixedBuff* card = t.overlay()->cards().fixed_card("b");
    QCOMPARE(card->name, t.row(1)->edit_name->text());
    QCOMPARE(card->duration, 600);
    QCOMPARE(t.overlay()->cards().fixed_card("a")->alert_sec, 20);
    QCOMPARE(t.overlay()->cards().fixed_card("a")->sound, t.row(0)->btn_sound->toolTip());
    // Rebuilding must only read. Comparing the whole list catches a repair written back to any
    // field.
    QCOMPARE(CFG["fixed_buffs"], list);  // nothing rewritten
    // An edit writes only the field it changes.
    type_and_commit(t.row(1)->edit_alert, QStringLiteral("0:20"));
    const Json saved = saved_cfg()["fixed_buffs"];
    // The edited alert turns from an object into a number, while the neighbouring name and
    // duration keep their odd types, 7 and "600".
    JEQ(saved[1]["alert_sec"], 20);
    JEQ(saved[1]["name"], 7);
    JEQ(saved[1]["duration"], "600");
}

void FixedTimerTabTest::end_sound_button_text_and_choice() {
    Tab t;
    set_stored("fixed_end_sound", "sounds/아주아주아주긴종료음이름입니다.mp3");
    set_stored("fixed_end_sound_vol", 0);
    EndSoundButton* b = t.tab->btn_end_sound;
    // The settings were changed behind the button's back, so it keeps its old text until refresh()
    // reads them.
    QCOMPARE(b->text(), QStringLiteral("종료음: 없음"));
    b->refresh();
    // The folder and extension are dropped, and the 15-character base name is cut to 12 characters
    // plus an ellipsis. The tooltip still gives the full path.
    QCOMPARE(b->text(), QStringLiteral("종료음: 아주아주아주긴종료음이름…"));
    QCOMPARE(b->toolTip(), QStringLiteral("sounds/아주아주아주긴종료음이름입니다.mp3"));
    // An empty sound is a real choice of silence, unlike a missing value, which means cancelled.
    // Its volume of 55 is saved too, and the stored zero volume is offered to the dialog as 100.
    t.next_sound = SoundChoice{"", 55};
    b->choose();
    QCOMPARE(t.sound_asks,
             QStringList{"클릭타이머 종료음 선택|sounds/아주아주아주긴종료음이름입니다.mp3|100"});
    QCOMPARE(b->text(), QStringLiteral("종료음: 없음"));
    JEQ(saved_cfg()["fixed_end_sound"], "");
    JEQ(saved_cfg()["fixed_end_sound_vol"], 55);
    t.next_sound = SoundChoice{"ding.wav", 80};
    b->choose();
    QCOMPARE(b->text(), QStringLiteral("종료음: ding"));
}

// The images are only written out, not compared with a reference, so the test fails only if a
// window doesn't appear or a file can't be saved.
void FixedTimerTabTest::screenshot_of_the_page() {
    Json a = click_record("a", "블레싱", 240);
    a["icon"] = "npc.png";
    a["sound"] = "bell.mp3";
    a["repeat"] = true;
    Json b = click_record("b", "증가 속도", 1800);
    b["sound"] = "tts:ko-KR-InJoonNeural";
    Json c = click_record("c", "NPC 버프", 90, false);
    Tab t(Json::array({a, b, c}));
    SettingsWindow* win = settings_window_of(*t.overlay());
    // The page is picked by position, so reordering the tabs would capture a different page
    // without failing.
    win->tabs->setCurrentIndex(1);
    win->show();
    QVERIFY(QTest::qWaitForWindowExposed(win));
    QVERIFY(win->grab().save(screenshot_path("click_timer_tab.png")));
    QMenu* menu = t.row(0)->build_context_menu();
    // popup() returns at once, whereas exec() would block here until the menu closed and the grab
    // would never be reached.
    menu->popup(t.row(0)->mapToGlobal(QPoint(40, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QVERIFY(menu->grab().save(screenshot_path("click_timer_row_menu.png")));
    menu->hide();
}

// Supplies main() with the application object the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(FixedTimerTabTest)
#include "fixed_timer_tab_test.moc"
