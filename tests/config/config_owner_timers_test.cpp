/*
 * Exercises the edits to single timer records: sound, volume, repeat, icon, shown and enabled
 * flags, a change of hotkey, adding, removing, and the end sound of each timer kind. Click timers
 * sit in the list `fixed_buffs` and are found by id; hotkey timers sit in the map `dynamic_buffs`
 * under their key. A common pattern runs through the tests: store the document, edit, read the
 * saved file, then check that a repeated edit saves nothing. Order counts in both containers, so
 * several checks compare the sequence of keys as well as the values.
 */
#include "base/clock.h"
#include "config/config.h"
#include "config/config_owner.h"
#include "config/json_store.h"
#include "support/stored_config.h"
#include "support/temp_data_dir.h"

#include <QtTest>

#include <functional>

using namespace velmora;
using velmora::testing::TempDataDir;

namespace {

// The live document with two click timers (one record carries a field this
// program does not know), two hotkey timers and the end sounds.
Json live_document() {
    // The gaps are used by the tests: F1 and F2 have no sound, vol or icon, the vol of "a" is
    // text, and preset1 is empty although the working copy has two timers.
    return Json::parse(R"({
      "fixed_buffs": [
        {"id": "a", "show": true, "name": "A", "note": "mine", "icon": "", "duration": 60,
         "alert_sec": 10, "sound": "bell.mp3", "vol": "80", "repeat": false},
        {"id": "b", "show": false, "name": "B", "icon": "npc.png", "duration": 90, "alert_sec": 5,
         "sound": "", "vol": 100, "repeat": true}],
      "dynamic_buffs": {
        "F1": {"name": "one", "note": "kept", "duration": 30, "enabled": true, "repeat": false},
        "F2": {"name": "two", "duration": 40, "enabled": false, "repeat": true}},
      "dynamic_presets": {"preset1": {"name": "프리셋 1", "buffs": {}}},
      "dynamic_preset_current": "preset1",
      "fixed_end_sound": "end.wav", "fixed_end_sound_vol": 70,
      "dynamic_end_sound": "", "dynamic_end_sound_vol": 100})");
}

}  // namespace

class ConfigOwnerTimersTest : public QObject {
    Q_OBJECT
  private slots:
    void timer_edits_are_stored_in_place_once();
    void speech_sound_turns_repeat_off_in_the_same_save();
    void rebind_moves_the_record_last_and_refuses_a_taken_key();
    void added_click_timers_get_unique_ids_and_every_field();
    void remove_takes_every_record_with_the_id();
    void end_sound_of_each_kind();
};

// Each edit: true, the record changed in its place with its unknown fields,
// the file saved; the same edit again, or on a gone timer: false, no save.
void ConfigOwnerTimersTest::timer_edits_are_stored_in_place_once() {
    struct Case {
        const char* name;
        std::function<bool()> edit;
        // The same edit aimed at an id or key that is not in the document.
        std::function<bool()> on_gone;
        // The path of the one value the edit should change, such as /fixed_buffs/0/sound for the
        // sound of the first click timer.
        Json::json_pointer where;
        Json stored;
    };
    // The repeated edit in the loop needs values that differ from the stored ones. For the click
    // sound only the name is new, since 80 is what "80" already reads as.
    const Case cases[] = {
        {"click sound", [] { return config().set_timer_sound(TimerRef::click("a"), "ding.wav", 80, false); },
         [] { return config().set_timer_sound(TimerRef::click("x"), "ding.wav", 80, false); },
         Json::json_pointer("/fixed_buffs/0/sound"), "ding.wav"},
        {"hotkey volume", [] { return config().set_timer_sound(TimerRef::hotkey("F1"), "", 55, false); },
         [] { return config().set_timer_sound(TimerRef::hotkey("F9"), "", 55, false); },
         Json::json_pointer("/dynamic_buffs/F1/vol"), 55},
        {"click repeat", [] { return config().set_timer_repeat(TimerRef::click("a"), true); },
         [] { return config().set_timer_repeat(TimerRef::click("x"), true); },
         Json::json_pointer("/fixed_buffs/0/repeat"), true},
        {"hotkey repeat", [] { return config().set_timer_repeat(TimerRef::hotkey("F1"), true); },
         [] { return config().set_timer_repeat(TimerRef::hotkey("F9"), true); },
         Json::json_pointer("/dynamic_buffs/F1/repeat"), true},
        {"click icon", [] { return config().set_timer_icon(TimerRef::click("a"), "buffs/a.png"); },
         [] { return config().set_timer_icon(TimerRef::click("x"), "buffs/a.png"); },
         Json::json_pointer("/fixed_buffs/0/icon"), "buffs/a.png"},
        {"hotkey icon", [] { return config().set_timer_icon(TimerRef::hotkey("F1"), "/tmp/b.png"); },
         [] { return config().set_timer_icon(TimerRef::hotkey("F9"), "/tmp/b.png"); },
         Json::json_pointer("/dynamic_buffs/F1/icon"), "/tmp/b.png"},
        {"hide", [] { return config().set_click_timer_shown("a", false); },
         [] { return config().set_click_timer_shown("x", false); },
         Json::json_pointer("/fixed_buffs/0/show"), false},
        {"second click timer's duration", [] { return config().set_duration(TimerRef::click("b"), 120); },
         [] { return config().set_duration(TimerRef::click("x"), 120); },
         Json::json_pointer("/fixed_buffs/1/duration"), 120},
        {"second hotkey timer's name", [] { return config().rename_timer(TimerRef::hotkey("F2"), "둘"); },
         [] { return config().rename_timer(TimerRef::hotkey("F9"), "둘"); },
         Json::json_pointer("/dynamic_buffs/F2/name"), "둘"},
        {"disable", [] { return config().set_hotkey_timer_enabled("F1", false); },
         [] { return config().set_hotkey_timer_enabled("F9", false); },
         Json::json_pointer("/dynamic_buffs/F1/enabled"), false},
    };
    for (const Case& c : cases) {
        TempDataDir tmp;
        replace_stored(live_document());
        // The edit on a missing timer runs first, while no file exists yet, so that a save by
        // mistake would be seen.
        QVERIFY2(!c.on_gone(), c.name);
        QVERIFY2(nothing_saved(tmp), c.name);

        QVERIFY2(c.edit(), c.name);
        const Json file = saved_config(tmp);
        QVERIFY2(file[c.where] == c.stored, c.name);
        // The same path is looked up in CFG, so memory is checked as strictly as the file.
        QVERIFY2(CFG[c.where] == c.stored, c.name);
        QCOMPARE(file["fixed_buffs"][0]["note"], Json("mine"));
        QCOMPARE(file["dynamic_buffs"]["F1"]["note"], Json("kept"));
        // Only a click record is compared by key order. F1 lacks `vol` and `icon`, so some of the
        // cases rightly add a key to it.
        QCOMPARE(key_order(file["fixed_buffs"][0]), key_order(live_document()["fixed_buffs"][0]));
        // This holds for the click timer cases too: preset1 starts empty, and after the save it
        // still has to match the working copy.
        QCOMPARE(file["dynamic_presets"]["preset1"]["buffs"], file["dynamic_buffs"]);

        // Remove the saved file, or the check after the repeated edit would find the one from the
        // first.
        QVERIFY(QFile::remove(tmp.paths().CFG_PATH));
        QVERIFY2(!c.edit(), c.name);
        QVERIFY2(nothing_saved(tmp), c.name);
    }
    // "80" already reads as 80: the same sound and volume change nothing.
    TempDataDir tmp;
    replace_stored(live_document());
    // Sound, volume and repeat all match what is stored, so the text "80" must also stay text, as
    // the comparison with the whole document shows.
    QVERIFY(!config().set_timer_sound(TimerRef::click("a"), "bell.mp3", 80, false));
    QVERIFY(!config().set_click_timer_shown("b", false));
    QVERIFY(!config().set_hotkey_timer_enabled("F2", false));
    QVERIFY(nothing_saved(tmp));
    QCOMPARE(CFG, live_document());
}

void ConfigOwnerTimersTest::speech_sound_turns_repeat_off_in_the_same_save() {
    TempDataDir tmp;
    replace_stored(live_document());
    // Timer "b" repeats before this call. The last argument marks the sound as speech, and that is
    // what turns `repeat` off along with the new sound.
    QVERIFY(config().set_timer_sound(TimerRef::click("b"), "tts:ko-KR-SunHiNeural", 100, true));
    const Json rec = saved_config(tmp)["fixed_buffs"][1];
    QCOMPARE(rec["sound"], Json("tts:ko-KR-SunHiNeural"));
    QCOMPARE(rec["repeat"], Json(false));
    QCOMPARE(rec["vol"], Json(100));
    // A repeat left on by hand is put right even when the sound stays.
    QVERIFY(config().set_timer_sound(TimerRef::hotkey("F2"), "", 100, true));
    // F2 has no sound or volume stored, which read as "" and 100, so `repeat` is the only thing
    // this call had to change.
    QCOMPARE(saved_config(tmp)["dynamic_buffs"]["F2"]["repeat"], Json(false));
    // With `repeat` now off nothing is left to correct, so the same call reports no change.
    QVERIFY(!config().set_timer_sound(TimerRef::hotkey("F2"), "", 100, true));
}

void ConfigOwnerTimersTest::rebind_moves_the_record_last_and_refuses_a_taken_key() {
    TempDataDir tmp;
    replace_stored(live_document());
    // A refusal protects the timer under F2, which would otherwise be overwritten by F1's record.
    QVERIFY(!config().rebind_hotkey_timer("F1", "F2"));  // taken
    QVERIFY(!config().rebind_hotkey_timer("F9", "F3"));  // gone
    QVERIFY(!config().rebind_hotkey_timer("F2", "F2"));  // its own key, last already
    QVERIFY(nothing_saved(tmp));

    // Kept from the original document, to show that the record moves whole, with the `note` the
    // program does not know.
    const Json f1 = live_document()["dynamic_buffs"]["F1"];
    QVERIFY(config().rebind_hotkey_timer("F1", "F5"));
    Json file = saved_config(tmp);
    // F1 stood before F2, yet F5 comes after it: the record is taken out and appended under the
    // new key.
    QCOMPARE(key_order(file["dynamic_buffs"]), (std::vector<std::string>{"F2", "F5"}));
    QCOMPARE(file["dynamic_buffs"]["F5"], f1);
    QCOMPARE(file["dynamic_presets"]["preset1"]["buffs"], file["dynamic_buffs"]);
    // The model must show the move as well: the last timer has the new key and still the old name.
    QCOMPARE(config().model().hotkey_timers.back().key, QStringLiteral("F5"));
    QCOMPARE(config().model().hotkey_timers.back().timer.name, QStringLiteral("one"));

    // Its own key while not last: the record goes last.
    QVERIFY(config().rebind_hotkey_timer("F2", "F2"));
    QCOMPARE(key_order(saved_config(tmp)["dynamic_buffs"]), (std::vector<std::string>{"F5", "F2"}));
}

void ConfigOwnerTimersTest::added_click_timers_get_unique_ids_and_every_field() {
    TempDataDir tmp;
    replace_stored(live_document());
    // Fixes the wall-clock time, since ids are built from it. Both timers are then added at the
    // same millisecond, which is the case where ids would clash.
    clock::set_sources(nullptr, [] { return qint64(1'700'000'000'123); });
    ClickTimer t;
    t.name = QStringLiteral("블레싱");
    t.icon = QString();
    t.duration = 240;
    const QString first = config().add_click_timer(t);
    const QString second = config().add_click_timer(t);
    // Reset before the first comparison: a failing QCOMPARE returns from the function at once, and
    // the fixed time would stay on for later tests.
    clock::set_sources(nullptr, nullptr);
    QCOMPARE(first, QStringLiteral("npc1700000000123"));
    // The id ending in 123 is already taken, so the number goes up by one until it is free.
    QCOMPARE(second, QStringLiteral("npc1700000000124"));

    const Json list = saved_config(tmp)["fixed_buffs"];
    QCOMPARE(int(list.size()), 4);
    // Only name, icon and duration were set. The other fields come from the defaults of ClickTimer
    // and are written out too, so a new record is complete.
    const Json expected = Json::parse(R"({"id": "npc1700000000123", "show": true, "name": "블레싱",
        "icon": "", "duration": 240, "alert_sec": 10, "sound": "", "vol": 100, "repeat": false})");
    QCOMPARE(list[2], expected);
    QCOMPARE(key_order(list[2]), key_order(expected));
    // The new records are appended, and the ones already there keep their place and content.
    QCOMPARE(list[0], live_document()["fixed_buffs"][0]);
    QCOMPARE(int(config().model().click_timers.size()), 4);
    // The new timer takes edits at once.
    QVERIFY(config().set_duration(TimerRef::click(second), 30));
    // The second new timer is at index 3, so the edit found it by its id and did not touch its
    // twin at index 2.
    QCOMPARE(saved_config(tmp)["fixed_buffs"][3]["duration"], Json(30));
}

void ConfigOwnerTimersTest::remove_takes_every_record_with_the_id() {
    TempDataDir tmp;
    Json doc = live_document();
    doc["fixed_buffs"].push_back(doc["fixed_buffs"][0]);  // a hand-made duplicate
    replace_stored(doc);
    QVERIFY(!config().remove_click_timers("x"));
    QVERIFY(nothing_saved(tmp));
    QVERIFY(config().remove_click_timers("a"));
    const Json list = saved_config(tmp)["fixed_buffs"];
    // Three records went in, two of them with the id "a"; both have to go, not just the first
    // match.
    QCOMPARE(int(list.size()), 1);
    QCOMPARE(list[0], live_document()["fixed_buffs"][1]);
    QCOMPARE(int(config().model().click_timers.size()), 1);
    // The one left is still found by its id.
    QVERIFY(config().set_click_timer_shown("b", true));
    // "b" moved from index 1 to 0 when the others went. An index remembered from before the
    // removal would miss it.
    QCOMPARE(saved_config(tmp)["fixed_buffs"][0]["show"], Json(true));
}

void ConfigOwnerTimersTest::end_sound_of_each_kind() {
    TempDataDir tmp;
    replace_stored(live_document());
    // The same sound at the same volume is no change for click timers.
    QVERIFY(!config().set_end_sound(TimerRef::Kind::Click, "end.wav", 70));
    QVERIFY(nothing_saved(tmp));
    QVERIFY(config().set_end_sound(TimerRef::Kind::Hotkey, "boss.mp3", 40));
    Json file = saved_config(tmp);
    QCOMPARE(file["dynamic_end_sound"], Json("boss.mp3"));
    QCOMPARE(file["dynamic_end_sound_vol"], Json(40));
    // Each kind has its own pair of keys, so the click timers' sound stays as it was.
    QCOMPARE(file["fixed_end_sound"], Json("end.wav"));
    // An empty sound is a valid value: it is stored as "" together with its volume, and the key is
    // not removed.
    QVERIFY(config().set_end_sound(TimerRef::Kind::Click, "", 55));
    file = saved_config(tmp);
    QCOMPARE(file["fixed_end_sound"], Json(""));
    QCOMPARE(file["fixed_end_sound_vol"], Json(55));
    QCOMPARE(config().model().end_sounds.fixed_vol, 55);
    // All four keys existed before, so both edits must leave the order of the document as it was.
    QCOMPARE(key_order(file), key_order(live_document()));
}

QTEST_GUILESS_MAIN(ConfigOwnerTimersTest)
#include "config_owner_timers_test.moc"
