/*
 * Checks the basic contract of the config owner: an edit changes the one value in the raw
 * document, saves the file and shows up in the model, while an edit without effect does none of
 * this. It covers timer durations, alerts and names, the cursor settings taken as one struct, and
 * the stored choices about updates. TimerRef picks the record, by id for click timers and by key
 * for hotkey timers. Fields the program does not know, odd spellings and the order of keys have to
 * survive each save.
 */
#include "config/config.h"
#include "config/config_owner.h"
#include "config/json_store.h"
#include "support/temp_data_dir.h"
#include "support/stored_config.h"

#include <QtTest>

#include <functional>

using namespace velmora;
using velmora::testing::TempDataDir;

namespace {

// The live document as load_cfg leaves it, plus run-time state and a field
// this program does not know.
Json live_document() {
    // The duration is text on purpose, so that an edit to the same number can be told from a real
    // one. preset1 starts without timers, which shows later that it was filled from the working
    // copy.
    Json cfg = Json::parse(R"({
      "global_paused": true,
      "fixed_buffs": [{"id": "a", "note": "mine", "name": "A", "duration": "600", "alert_sec": 10}],
      "dynamic_buffs": {"F1": {"name": "one", "duration": 30, "enabled": true, "repeat": false}},
      "dynamic_presets": {"preset1": {"name": "프리셋 1", "buffs": {}}},
      "dynamic_preset_current": "preset1"})");
    return cfg;
}

}  // namespace

class ConfigOwnerTest : public QObject {
    Q_OBJECT
private slots:
    void edits_reach_the_document_and_the_disk();
    void unchanged_or_missing_timers_save_nothing();
    void cursor_settings_are_written_in_place();
    void update_choices_are_written_in_place();
};

void ConfigOwnerTest::edits_reach_the_document_and_the_disk() {
    TempDataDir tmp;
    replace_stored(live_document());

    QVERIFY(config().set_duration(TimerRef::click("a"), 700));
    // A reference into the live document. It is read only before the next edit, since an edit may
    // move the records.
    const Json& rec = CFG["fixed_buffs"][0];
    // The text "600" is replaced by a real number, not by new text.
    QCOMPARE(rec["duration"], Json(700));
    QCOMPARE(rec["note"], Json("mine"));
    // Position 3 comes after id, note and name, so the changed field was not taken out and
    // appended again.
    QCOMPARE(std::next(rec.begin(), 3).key(), std::string("duration"));  // in its place
    QCOMPARE(saved_config(tmp)["fixed_buffs"][0]["duration"], Json(700));
    // Run-time state is saved as it is: the bridge does not re-run the load repairs.
    QCOMPARE(saved_config(tmp)["global_paused"], Json(true));

    // Three edits to one record before the file is read again: each has to build on the one
    // before.
    QVERIFY(config().set_duration(TimerRef::hotkey("F1"), 45));
    QVERIFY(config().set_alert_sec(TimerRef::hotkey("F1"), 5));
    QVERIFY(config().rename_timer(TimerRef::hotkey("F1"), QStringLiteral("둘")));
    // An empty timer name is accepted and stored as "", unlike a preset name, which may not be
    // blank.
    QVERIFY(config().rename_timer(TimerRef::click("a"), QString()));
    const Json file = saved_config(tmp);
    const Json& f1 = file["dynamic_buffs"]["F1"];
    QCOMPARE(f1["duration"], Json(45));
    // F1 had no `alert_sec`, so this edit had to add the field.
    QCOMPARE(f1["alert_sec"], Json(5));
    QCOMPARE(f1["name"], Json("둘"));
    // preset1 began empty and now equals the working copy, so edits to hotkey timers reach the
    // current preset too.
    QCOMPARE(file["dynamic_presets"]["preset1"]["buffs"], file["dynamic_buffs"]);
    QCOMPARE(file["fixed_buffs"][0]["name"], Json(""));
    QCOMPARE(config().model().hotkey_timers[0].timer.duration, 45);
}

void ConfigOwnerTest::unchanged_or_missing_timers_save_nothing() {
    TempDataDir tmp;
    replace_stored(live_document());
    QVERIFY(!config().set_duration(TimerRef::click("a"), 600));  // "600" already reads as 600
    // An unknown id or key must not create a record; the call just returns false.
    QVERIFY(!config().set_duration(TimerRef::click("gone"), 5));
    QVERIFY(!config().rename_timer(TimerRef::hotkey("F2"), QStringLiteral("x")));
    QVERIFY(!config().rename_timer(TimerRef::hotkey("F1"), QStringLiteral("one")));
    wait_for_cfg_writes();
    QVERIFY(!QFileInfo::exists(tmp.paths().CFG_PATH));
    QCOMPARE(CFG, live_document());
}

void ConfigOwnerTest::cursor_settings_are_written_in_place() {
    TempDataDir tmp;
    Json doc = live_document();
    doc["cursor_highlight_size"] = "80";
    doc["cursor_highlight_color"] = Json::array({1, 2, 3, 4, 5});
    // There is no `cursor_highlight_enabled` here; the missing key reads as off and is added
    // further down.
    doc["cursor_highlight_alpha"] = 50;
    replace_stored(doc);

    // A copy, so that it can be changed here without touching the model until it is handed back.
    CursorSettings c = config().model().cursor;
    QCOMPARE(c.size, 80);
    QVERIFY(!c.enabled);
    // The whole struct is passed, but each field is compared with what the document reads as. Size
    // 80 against "80" is therefore no change.
    QVERIFY(!config().set_cursor_settings(c));  // the same values, however spelled
    wait_for_cfg_writes();
    QVERIFY(!QFileInfo::exists(tmp.paths().CFG_PATH));
    QCOMPARE(CFG, doc);

    c.enabled = true;
    c.alpha = 90;
    // Only the two changed fields may be written, although the struct carries the size and colour
    // as well.
    QVERIFY(config().set_cursor_settings(c));
    QCOMPARE(config().model().cursor, c);
    const Json file = saved_config(tmp);
    QCOMPARE(file["cursor_highlight_enabled"], Json(true));
    QCOMPARE(file["cursor_highlight_alpha"], Json(90));
    // Untouched keys keep their spelling, records keep what this program does
    // not know, and keys keep their order; a key the file lacked goes last.
    QCOMPARE(file["cursor_highlight_size"], Json("80"));
    // All five stored numbers remain, since an unchanged colour is not written back from the
    // model.
    QCOMPARE(file["cursor_highlight_color"].size(), size_t(5));
    QCOMPARE(file["fixed_buffs"][0]["note"], Json("mine"));
    QCOMPARE(file["global_paused"], Json(true));
    // The expected order is the old one plus the single new key at the end.
    std::vector<std::string> expected = key_order(doc);
    expected.push_back("cursor_highlight_enabled");
    QCOMPARE(key_order(file), expected);
    QCOMPARE(CFG, file);
}

void ConfigOwnerTest::update_choices_are_written_in_place() {
    struct Case {
        const char* name;
        std::function<bool()> edit;
        const char* stored_after;
    };
    // Each case lists all three keys, also those its edit must leave alone: postponing keeps the
    // skipped version, and skipping keeps the postpone time as the text "5". Clearing writes ""
    // and 0 and does not remove the keys.
    const Case cases[] = {
        {"postpone", [] { return config().postpone_update(QStringLiteral("2.4.0"), 1900000000); },
         R"({"update_skip_version": "2.2.0", "update_postpone_version": "2.4.0",
             "update_postpone_until": 1900000000})"},
        {"skip", [] { return config().skip_update_version(QStringLiteral("2.3.0")); },
         R"({"update_skip_version": "2.3.0", "update_postpone_version": "2.1.0",
             "update_postpone_until": "5"})"},
        {"clear", [] { return config().clear_update_choices(); },
         R"({"update_skip_version": "", "update_postpone_version": "",
             "update_postpone_until": 0})"},
    };
    for (const Case& c : cases) {
        TempDataDir tmp;
        Json doc = live_document();
        doc["update_base_urls"] = "http://a.test/u,http://b.test/u";  // the older form
        doc["update_skip_version"] = "2.2.0";
        doc["update_postpone_version"] = "2.1.0";
        doc["update_postpone_until"] = "5";
        replace_stored(doc);
        // The time is stored as text and still reads as a number.
        QCOMPARE(config().model().update.postpone_until, std::int64_t(5));

        QVERIFY2(c.edit(), c.name);
        const Json file = saved_config(tmp);
        const Json after = Json::parse(c.stored_after);
        for (auto it = after.begin(); it != after.end(); ++it) {
            // value() with a null default turns a missing key into a failed check. Indexing the
            // const `file` with a missing key is not allowed, and indexing CFG could add the key.
            QVERIFY2(file.value(it.key(), Json()) == it.value(), c.name);
            QVERIFY2(CFG.value(it.key(), Json()) == it.value(), c.name);
        }
        // The comma-separated text must come through as it is, without being turned into a newer
        // form by an unrelated save.
        QVERIFY2(file["update_base_urls"] == doc["update_base_urls"], c.name);
        QVERIFY2(key_order(file) == key_order(doc), c.name);

        // The same choice again changes nothing and saves nothing.
        QVERIFY(QFile::remove(tmp.paths().CFG_PATH));
        QVERIFY2(!c.edit(), c.name);
        wait_for_cfg_writes();
        QVERIFY2(!QFileInfo::exists(tmp.paths().CFG_PATH), c.name);
    }
}

QTEST_GUILESS_MAIN(ConfigOwnerTest)
#include "config_owner_test.moc"
