/*
 * Drives the config owner through its on/off switches, view values, window position and key
 * settings, then checks three places against each other: the file on disk, the in-memory document
 * CFG and the typed ConfigModel. The main test runs a table of cases, each starting from the same
 * hand-edited document, and builds the expected file by laying the changed keys over it. The other
 * tests cover edits that must save nothing, how a hand-written `enabled` is read, and the speech
 * service entry, which goes through ConfigModel alone. CFG is shared by the whole process, so a
 * test must put in place the part it relies on.
 */
#include "config/config.h"
#include "config/config_model.h"
#include "config/config_owner.h"
#include "config/json_store.h"
#include "support/stored_config.h"
#include "support/temp_data_dir.h"

#include <QtTest>

#include <functional>

using namespace velmora;
using velmora::testing::TempDataDir;

namespace {

// A live document with hand-edited spellings, a key this program does not
// know and some keys missing.
Json live_document() {
    // The spellings matter: "80" and "150" are numbers as text, and 1 stands for true. The model
    // has to read them as values, and an edit elsewhere has to leave them as they are.
    // `dynamic_buffs` and preset1 hold the same F1 record, so a save that copies one into the
    // other does not show up as a difference.
    return Json::parse(R"({
      "bg_alpha": 120, "layout_mode": "vertical", "volume": "80", "view_scale": "150",
      "overlay_view_visible": true, "view_show_stopwatch": 1, "view_show_fixed": true,
      "view_show_dynamic": true, "my_note": "kept",
      "hotkeys_enabled": true, "hotkeys_toggle_key": "Pause", "global_paused": false,
      "auto_status_pause_enabled": true, "chat_mode_enabled": 1,
      "settings_pos": null, "optimizer_start_enabled": false,
      "dynamic_buffs": {"F1": {"name": "one", "enabled": true}},
      "dynamic_presets": {"preset1": {"name": "프리셋 1", "buffs": {"F1": {"name": "one", "enabled": true}}}},
      "dynamic_preset_current": "preset1"})");
}

}  // namespace

// Qt Test runs the private slots as separate test functions, in the order they are declared.
class ConfigOwnerControlsTest : public QObject {
    Q_OBJECT
private slots:
    void settings_are_written_in_place_and_saved_once();
    void a_value_already_stored_saves_nothing();
    void hotkey_timer_enabled_reads_hand_edits();
    void speech_service_overrides_keep_their_entry();
};

// Each operation writes its keys into the document where they stand, saves,
// and the model reads the new value at once; the same call again saves nothing.
void ConfigOwnerControlsTest::settings_are_written_in_place_and_saved_once() {
    struct Case {
        const char* name;
        // Held as a function because the table is built before any document is stored. The edit
        // must run later, and twice, inside the loop.
        std::function<bool()> edit;
        // Holds only the keys the edit is about; the loop adds the rest of the document.
        const char* stored_after;
        std::function<bool(const ConfigModel&)> model_reads;
    };
    const Case cases[] = {
        {"pause", [] { return config().set_global_paused(true); }, R"({"global_paused": true})",
         [](const ConfigModel& m) { return m.hotkeys.global_paused; }},
        {"auto pause", [] { return config().set_auto_status_pause_enabled(false); },
         R"({"auto_status_pause_enabled": false})",
         [](const ConfigModel& m) { return !m.hotkeys.auto_status_pause_enabled; }},
        {"chat mode", [] { return config().set_chat_mode_enabled(false); },
         R"({"chat_mode_enabled": false})",
         [](const ConfigModel& m) { return !m.hotkeys.chat_mode_enabled; }},
        {"toggle key", [] { return config().set_hotkeys_toggle_key("Ctrl+F7"); },
         R"({"hotkeys_toggle_key": "Ctrl+F7"})",
         [](const ConfigModel& m) { return m.hotkeys.toggle_key == "Ctrl+F7"; }},
        {"view visible", [] { return config().set_view_visible(false); },
         R"({"overlay_view_visible": false})",
         [](const ConfigModel& m) { return !m.view.overlay_view_visible; }},
        // Only the part that changed is written: the stopwatch's 1 keeps its spelling.
        {"shown parts", [] { return config().set_view_shown_parts(true, false, true); },
         R"({"view_show_stopwatch": 1, "view_show_fixed": false, "view_show_dynamic": true})",
         [](const ConfigModel& m) { return m.view.show_stopwatch && !m.view.show_fixed; }},
        {"layout", [] { return config().set_layout_mode("horizontal"); },
         R"({"layout_mode": "horizontal"})",
         [](const ConfigModel& m) { return m.view.layout_mode == "horizontal"; }},
        {"view scale", [] { return config().set_view_scale(125); }, R"({"view_scale": 125})",
         [](const ConfigModel& m) { return m.view.view_scale == 125; }},
        {"bg alpha", [] { return config().set_bg_alpha(64); }, R"({"bg_alpha": 64})",
         [](const ConfigModel& m) { return m.view.bg_alpha == 64; }},
        {"volume", [] { return config().set_volume(40); }, R"({"volume": 40})",
         [](const ConfigModel& m) { return m.view.volume == 40; }},
        {"settings pos", [] { return config().set_settings_pos(77, -66); },
         R"({"settings_pos": [77, -66]})",
         [](const ConfigModel& m) { return m.placement.settings_pos == std::array<int, 2>{77, -66}; }},
        {"optimizer", [] { return config().set_optimizer_start_enabled(true); },
         R"({"optimizer_start_enabled": true})",
         [](const ConfigModel& m) { return m.tools.optimizer_start_enabled; }},
        // The document lacks the key: it goes last.
        {"magnifier", [] { return config().set_magnifier_start_enabled(false); },
         R"({"magnifier_start_enabled": false})",
         [](const ConfigModel& m) { return !m.tools.magnifier_start_enabled; }},
    };
    for (const Case& c : cases) {
        // Each case gets its own directory, so a file left by one case cannot pass for the save of
        // the next.
        TempDataDir tmp;
        const Json doc = live_document();
        replace_stored(doc);

        // The edit reports true when it changed something. That result is checked first, since a
        // refused edit would leave no file to read below.
        QVERIFY2(c.edit(), c.name);
        QVERIFY2(c.model_reads(config().model()), c.name);
        const Json file = saved_config(tmp);
        const Json after = Json::parse(c.stored_after);
        Json expected = doc;
        // Assigning through the key overwrites a value where it stands and appends a key that is
        // missing. That is the rule the config owner must follow: `view_scale` keeps its place,
        // while `magnifier_start_enabled` ends up last.
        for (auto it = after.begin(); it != after.end(); ++it) expected[it.key()] = it.value();
        QVERIFY2(file == expected, c.name);
        QVERIFY2(key_order(file) == key_order(expected), c.name);
        // Memory and disk must agree after the save, or a later save would write something other
        // than what was tested here.
        QVERIFY2(CFG == file, c.name);

        // The first save's file has to go, so that a file found afterwards can only come from the
        // second call.
        QVERIFY(QFile::remove(tmp.paths().CFG_PATH));
        QVERIFY2(!c.edit(), c.name);
        QVERIFY2(nothing_saved(tmp), c.name);
    }
}

void ConfigOwnerControlsTest::a_value_already_stored_saves_nothing() {
    TempDataDir tmp;
    replace_stored(live_document());
    // The comparison is made on the value as read, not on the stored text, so 150 against "150" is
    // no change.
    QVERIFY(!config().set_view_scale(150));          // "150" reads as 150
    QVERIFY(!config().set_volume(80));
    QVERIFY(!config().set_chat_mode_enabled(true));  // 1 reads as on
    // All three parts already read as on, the stopwatch through its 1, so none of them is written.
    QVERIFY(!config().set_view_shown_parts(true, true, true));
    QVERIFY(!config().set_global_paused(false));
    QVERIFY(!config().set_magnifier_start_enabled(true));  // absent means on
    QVERIFY(nothing_saved(tmp));
    // An edit that changes nothing must not tidy spellings in memory either: "150", "80" and 1 are
    // all still there.
    QCOMPARE(CFG, live_document());

    // A position once stored is not saved again for the same place.
    QVERIFY(config().set_settings_pos(5, 6));
    // The document starts with a null position, so the first call is a real change and stores a
    // two-element array.
    QCOMPARE(saved_config(tmp)["settings_pos"], Json::array({5, 6}));
    QVERIFY(QFile::remove(tmp.paths().CFG_PATH));
    QVERIFY(!config().set_settings_pos(5, 6));
    QVERIFY(nothing_saved(tmp));
}

// The key detectors' rule: only a stored `enabled` that reads false holds a
// hotkey timer back; a missing map, record or field counts as enabled.
void ConfigOwnerControlsTest::hotkey_timer_enabled_reads_hand_edits() {
    TempDataDir tmp;
    struct Case {
        const char* name;
        Json buffs;
        bool expected;
    };
    // Every case asks about F1. A stored null counts as off while an absent `enabled` counts as
    // on, so the reader has to tell the two apart. Otherwise the value follows its truth: 0 and ""
    // are off, 1 is on.
    const Case cases[] = {
        {"no map", nullptr, true},
        {"map is a list", Json::array({1}), true},
        {"no record", Json::object(), true},
        {"record not a map", Json{{"F1", 5}}, true},
        {"no enabled", Json{{"F1", Json::object()}}, true},
        {"true", Json{{"F1", {{"enabled", true}}}}, true},
        {"false", Json{{"F1", {{"enabled", false}}}}, false},
        {"null", Json{{"F1", {{"enabled", nullptr}}}}, false},
        {"zero", Json{{"F1", {{"enabled", 0}}}}, false},
        {"one", Json{{"F1", {{"enabled", 1}}}}, true},
        {"empty text", Json{{"F1", {{"enabled", ""}}}}, false},
        {"other record disabled", Json{{"F2", {{"enabled", false}}}}, true},
    };
    for (const Case& c : cases) {
        // A null in the table means the key is absent. It has to be erased, since storing null
        // would test a different document.
        if (c.buffs.is_null())
            erase_stored("dynamic_buffs");
        else
            set_stored("dynamic_buffs", c.buffs);
        QVERIFY2(config().hotkey_timer_enabled("F1") == c.expected, c.name);
    }
}

// "tts_service" is written by hand only: it is read trimmed, and written back
// untouched unless a field changes.
void ConfigOwnerControlsTest::speech_service_overrides_keep_their_entry() {
    // One entry with four kinds of content: a url with blanks around it, a number where text
    // belongs, text of blanks only, and a field the model has no member for.
    const Json doc = Json::parse(R"({"tts_service": {"url": " wss://a.test/v1 ",
        "user_agent": 5, "origin": "  ", "extra": [1]}, "volume": 100})");
    ConfigModel m = ConfigModel::read(doc);
    QCOMPARE(m.speech_service.url, QStringLiteral("wss://a.test/v1"));
    // A value of the wrong type and a blank one both read as empty, without an error.
    QVERIFY(m.speech_service.user_agent.isEmpty());
    QVERIFY(m.speech_service.origin.isEmpty());
    // The trimming affects only what is read. Written back, the url still has its blanks and
    // `user_agent` is still 5.
    QCOMPARE(m.to_json()["tts_service"], doc["tts_service"]);

    // Two fields change: one is emptied and one is filled that had no key before.
    m.speech_service.url.clear();
    m.speech_service.sec_ms_gec_version = QStringLiteral("2-150.0.0.0");
    const Json entry = m.to_json()["tts_service"];
    // The emptied url loses its key and the new field is appended. `user_agent` and `origin` also
    // read as empty but did not change, so their raw values stay.
    QCOMPARE(entry, Json::parse(R"({"user_agent": 5, "origin": "  ", "extra": [1],
        "sec_ms_gec_version": "2-150.0.0.0"})"));

    // An entry that is not a map at all must also survive being read and written.
    const Json odd = Json::parse(R"({"tts_service": "x"})");
    QCOMPARE(ConfigModel::read(odd).to_json()["tts_service"], odd["tts_service"]);
    QCOMPARE(ConfigModel::read(Json::object()).speech_service, SpeechServiceOverrides{});
    // Without any overrides no entry is written, so an ordinary config does not gain the key.
    QVERIFY(!ConfigModel::read(Json::object()).to_json().contains("tts_service"));
}

QTEST_GUILESS_MAIN(ConfigOwnerControlsTest)
#include "config_owner_controls_test.moc"
