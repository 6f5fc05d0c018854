/*
 * Checks how presets and the working copy of hotkey timers stay in step. `dynamic_buffs` is the
 * copy being edited, `dynamic_presets` holds the stored sets and `dynamic_preset_current` says
 * which set the copy belongs to. The tests switch, add, rename and delete presets and add or
 * remove timers, then read the result from the saved file, CFG and the model. The rule behind most
 * checks is that leaving a preset first stores the working copy in it. The last test runs the
 * edits that must be refused or change nothing.
 */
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

// Two presets; the working copy holds an edit the current preset has not
// been given yet, and the document a key this program does not know.
Json two_presets() {
    // F1 is named differently in the working copy and in preset1, and only the working copy has
    // `note` and `repeat`. That makes it visible which of the two a preset was filled from.
    return Json::parse(R"({
      "mine": {"x": 1},
      "dynamic_buffs": {"F1": {"name": "블레싱", "duration": 240, "enabled": true, "repeat": false, "note": "n"}},
      "dynamic_presets": {
        "preset1": {"name": "사냥", "buffs": {"F1": {"name": "옛 이름", "duration": 240, "enabled": true}}},
        "preset2": {"name": "보스", "buffs": {"F5": {"name": "보스", "duration": 600, "enabled": true}}}},
      "dynamic_preset_current": "preset1",
      "last": true})");
}

}  // namespace

class ConfigOwnerPresetsTest : public QObject {
    Q_OBJECT
private slots:
    void switching_keeps_the_working_copy_in_the_preset_it_leaves();
    void add_rename_and_delete_presets();
    void hotkey_timers_are_added_and_removed_in_the_working_copy();
    void refused_or_unchanged_edits_save_nothing();
};

void ConfigOwnerPresetsTest::switching_keeps_the_working_copy_in_the_preset_it_leaves() {
    TempDataDir tmp;
    replace_stored(two_presets());
    // The order inside the switch matters: the working copy goes into preset1 before preset2's
    // timers replace it. The other way round, the F1 edit would be lost.
    QVERIFY(config().switch_preset("preset2"));
    const Json file = saved_config(tmp);
    QCOMPARE(file["dynamic_preset_current"], Json("preset2"));
    QCOMPARE(file["dynamic_presets"]["preset1"]["buffs"], two_presets()["dynamic_buffs"]);
    QCOMPARE(file["dynamic_buffs"], two_presets()["dynamic_presets"]["preset2"]["buffs"]);
    QCOMPARE(key_order(file), key_order(two_presets()));
    QCOMPARE(file["mine"], Json::parse(R"({"x": 1})"));
    QCOMPARE(CFG, file);
    const ConfigModel& m = config().model();
    QCOMPARE(m.current_preset, QStringLiteral("preset2"));
    // The model's timer list must follow the switch too: F1 is gone and preset2's single F5 has
    // taken its place.
    QCOMPARE(m.hotkey_timers.size(), size_t(1));
    QCOMPARE(m.hotkey_timers[0].key, QStringLiteral("F5"));

    // And back: the edit made in preset1's working copy comes with it.
    QVERIFY(config().switch_preset("preset1"));
    QCOMPARE(saved_config(tmp)["dynamic_buffs"], two_presets()["dynamic_buffs"]);
}

void ConfigOwnerPresetsTest::add_rename_and_delete_presets() {
    TempDataDir tmp;
    Json doc = two_presets();
    // The key is preset3 but the name is "프리셋 1", so keys and names can be told apart below.
    doc["dynamic_presets"]["preset3"] = Json{{"name", "프리셋 1"}, {"buffs", Json::object()}};
    replace_stored(doc);
    // The offer goes by the names in use. "프리셋 1" is taken, so 2 is the next free number, although
    // three presets exist and a key preset2 is among them.
    QCOMPARE(config().new_preset_name(), QStringLiteral("프리셋 2"));
    QCOMPARE(CFG, doc);  // offering a name stores nothing

    // Blanks take the name offered; the preset left keeps the working copy.
    QCOMPARE(config().add_preset("   "), QStringLiteral("preset4"));
    Json file = saved_config(tmp);
    // Keys are numbered apart from names: preset1 to preset3 exist, so the new key is preset4
    // while its name says 2. The extra parentheses keep the commas in the braces from splitting
    // the macro's arguments.
    QCOMPARE(file["dynamic_presets"]["preset4"], (Json{{"name", "프리셋 2"}, {"buffs", Json::object()}}));
    QCOMPARE(file["dynamic_preset_current"], Json("preset4"));
    // A new preset becomes current and starts with no timers, so the working copy is emptied as
    // well.
    QCOMPARE(file["dynamic_buffs"], Json::object());
    QCOMPARE(file["dynamic_presets"]["preset1"]["buffs"], doc["dynamic_buffs"]);
    // A typed name is trimmed and used as it is. This preset becomes current in turn, which the
    // deletions below rely on.
    QCOMPARE(config().add_preset(" 야간 "), QStringLiteral("preset5"));
    QCOMPARE(saved_config(tmp)["dynamic_presets"]["preset5"]["name"], Json("야간"));

    QVERIFY(config().rename_preset("preset2", "  레이드 "));
    QCOMPARE(saved_config(tmp)["dynamic_presets"]["preset2"]["name"], Json("레이드"));
    // The model lists presets in document order, so index 1 is preset2.
    QCOMPARE(config().model().presets[1].name, QStringLiteral("레이드"));

    // Another preset goes and the current one stays.
    QVERIFY(config().delete_preset("preset1"));
    file = saved_config(tmp);
    QCOMPARE(key_order(file["dynamic_presets"]), (std::vector<std::string>{"preset2", "preset3", "preset4", "preset5"}));
    QCOMPARE(file["dynamic_preset_current"], Json("preset5"));
    // The current one goes: the first remaining becomes current with exactly its timers.
    QVERIFY(config().delete_preset("preset5"));
    file = saved_config(tmp);
    QCOMPARE(file["dynamic_preset_current"], Json("preset2"));
    // Comparing the dumped text also pins the order of the keys. The timers are copied as stored:
    // F5 has no `repeat`, and none is filled in.
    QCOMPARE(file["dynamic_buffs"].dump(2), doc["dynamic_presets"]["preset2"]["buffs"].dump(2));
    // The working copy of the deleted preset was empty. It must not be stored into preset2 on the
    // way, or preset2 would lose F5.
    QCOMPARE(file["dynamic_presets"]["preset2"]["buffs"].dump(2), doc["dynamic_presets"]["preset2"]["buffs"].dump(2));
    QCOMPARE(config().model().current_preset, QStringLiteral("preset2"));
    QCOMPARE(key_order(file), key_order(doc));
}

void ConfigOwnerPresetsTest::hotkey_timers_are_added_and_removed_in_the_working_copy() {
    TempDataDir tmp;
    replace_stored(two_presets());
    HotkeyTimer t;
    t.name = QStringLiteral("속도");
    t.icon = QStringLiteral("agi.png");
    t.duration = 120;
    t.alert_sec = 5;
    QVERIFY(config().add_hotkey_timer("F2", t));
    // Set only after F2 was added, so one record is made without a volume of its own and one with
    // it.
    t.vol = 40;
    QVERIFY(config().add_hotkey_timer("Ctrl+Q", t));
    const Json file = saved_config(tmp);
    // A reference into `file`, which has to stay alive and unchanged while `buffs` is used.
    const Json& buffs = file["dynamic_buffs"];
    QCOMPARE(key_order(buffs), (std::vector<std::string>{"F1", "F2", "Ctrl+Q"}));
    // F2 gets no `vol` key, because none was set when it was added. The text comparison also fixes
    // the order in which a new record's fields are written.
    QCOMPARE(buffs["F2"].dump(), Json::parse(R"({"name": "속도", "icon": "agi.png", "duration": 120,
        "alert_sec": 5, "sound": "", "enabled": true, "repeat": false})").dump());
    QCOMPARE(buffs["Ctrl+Q"]["vol"], Json(40));
    QCOMPARE(buffs["F1"], two_presets()["dynamic_buffs"]["F1"]);
    // Adding a timer also brings the current preset up to date, so preset1 now holds the edited F1
    // in place of its old one.
    QCOMPARE(file["dynamic_presets"]["preset1"]["buffs"], buffs);
    QCOMPARE(config().model().hotkey_timers.back().key, QStringLiteral("Ctrl+Q"));

    QVERIFY(config().remove_hotkey_timer("F1"));
    QCOMPARE(key_order(saved_config(tmp)["dynamic_buffs"]), (std::vector<std::string>{"F2", "Ctrl+Q"}));
    // Only the current preset follows the working copy; the others are left alone.
    QCOMPARE(saved_config(tmp)["dynamic_presets"]["preset2"], two_presets()["dynamic_presets"]["preset2"]);
    QCOMPARE(config().model().hotkey_timers.front().key, QStringLiteral("F2"));
}

void ConfigOwnerPresetsTest::refused_or_unchanged_edits_save_nothing() {
    struct Case {
        const char* name;
        std::function<bool()> edit;
    };
    // Names are trimmed before they are compared, so " 보스 " equals the stored name. Blanks are
    // refused here, while add_preset takes them as a request for the offered name.
    const Case cases[] = {
        {"switch to the current preset", [] { return config().switch_preset("preset1"); }},
        {"switch to a preset that is gone", [] { return config().switch_preset("preset9"); }},
        {"rename to the same name", [] { return config().rename_preset("preset2", " 보스 "); }},
        {"rename to blanks", [] { return config().rename_preset("preset2", "  "); }},
        {"rename a preset that is gone", [] { return config().rename_preset("preset9", "x"); }},
        {"delete a preset that is gone", [] { return config().delete_preset("preset9"); }},
        {"add under a taken key", [] { return config().add_hotkey_timer("F1", HotkeyTimer()); }},
        {"remove a timer that is gone", [] { return config().remove_hotkey_timer("F9"); }},
    };
    for (const Case& c : cases) {
        TempDataDir tmp;
        replace_stored(two_presets());
        QVERIFY2(!c.edit(), c.name);
        // Wait for pending writes before looking for the file, or a save still under way would go
        // unnoticed.
        wait_for_cfg_writes();
        QVERIFY2(!QFileInfo::exists(tmp.paths().CFG_PATH), c.name);
        QVERIFY2(CFG == two_presets(), c.name);
    }

    // The last preset stays.
    TempDataDir tmp;
    Json one = two_presets();
    // With preset2 gone, deleting preset1 would leave no preset to become current, so the call
    // must refuse.
    one["dynamic_presets"].erase("preset2");
    replace_stored(one);
    QVERIFY(!config().delete_preset("preset1"));
    wait_for_cfg_writes();
    QVERIFY(!QFileInfo::exists(tmp.paths().CFG_PATH));
    QCOMPARE(CFG, one);
}

QTEST_GUILESS_MAIN(ConfigOwnerPresetsTest)
#include "config_owner_presets_test.moc"
