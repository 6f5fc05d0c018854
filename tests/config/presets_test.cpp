/*
 * Checks the preset functions on configs held purely in memory. dynamic_presets stores each preset
 * by id, dynamic_preset_current names the active one, and dynamic_buffs is the working copy of its
 * records. ensure_dynamic_presets repairs this structure, sync_dynamic_buffs_to_current_preset
 * copies the working records back into the active preset, and load_dynamic_preset_into_active
 * switches to another one. Edits live only in the working copy until a sync or a switch stores
 * them.
 */
#include "config/presets.h"

#include <QtTest>

using namespace velmora;

namespace {
Json cfg_with(const char* text) { return Json::parse(text); }
std::string current(const Json& c) { return c["dynamic_preset_current"].get<std::string>(); }
}  // namespace

class PresetsTest : public QObject {
    Q_OBJECT
private slots:
    void new_id_fills_first_gap();
    void new_name_fills_first_gap();
    void blank_name_shows_id_and_extra_fields_drop();
    void switching_keeps_edits_in_previous_preset();
    void switching_to_unknown_changes_nothing();
    void deleting_current_switches_to_first_with_its_records();
    void bad_ids_and_keys_are_dropped();
    void non_map_config_is_left_alone();
};

void PresetsTest::new_id_fills_first_gap() {
    Json c = cfg_with(R"({"dynamic_buffs": {}, "dynamic_preset_current": "preset1",
        "dynamic_presets": {"preset1": {"name": "a", "buffs": {}}, "preset3": {"name": "c", "buffs": {}}}})");
    // preset1 and preset3 are taken, so the search stops at the gap, 2, and does not go on to 4.
    QCOMPARE(make_new_dynamic_preset_id(c), QStringLiteral("preset2"));
    Json empty = Json::object();
    QCOMPARE(make_new_dynamic_preset_id(empty), QStringLiteral("preset2"));  // preset1 is made first
}

void PresetsTest::new_name_fills_first_gap() {
    Json c = cfg_with(R"({"dynamic_buffs": {}, "dynamic_preset_current": "p",
        "dynamic_presets": {"p": {"name": " 프리셋 1 ", "buffs": {}}, "q": {"name": "프리셋 3", "buffs": {}}}})");
    // Names are compared trimmed, so the padded one still occupies number 1. With 3 also taken, 2
    // is the first free number, and the ids p and q play no part.
    QCOMPARE(make_new_dynamic_preset_name(c), QStringLiteral("프리셋 2"));
}

void PresetsTest::blank_name_shows_id_and_extra_fields_drop() {
    Json c = cfg_with(R"({"dynamic_buffs": {}, "dynamic_preset_current": "p",
        "dynamic_presets": {" p ": {"name": "  ", "buffs": {}, "extra": 1}}})");
    ensure_dynamic_presets(c);
    // The id " p " is trimmed as well. The text comparison relies on Json keeping insertion order,
    // since sorted keys would put buffs before name.
    QCOMPARE(c["dynamic_presets"]["p"].dump(), std::string(R"({"name":"p","buffs":{}})"));
    QCOMPARE(current(c), std::string("p"));
}

void PresetsTest::switching_keeps_edits_in_previous_preset() {
    Json c = cfg_with(R"({"dynamic_buffs": {"F1": {"name": "old"}}, "dynamic_preset_current": "A",
        "dynamic_presets": {"A": {"name": "A", "buffs": {"F1": {"name": "old"}}},
                            "B": {"name": "B", "buffs": {"F2": {"name": "b"}}}}})");
    c["dynamic_buffs"]["F1"]["name"] = "edited";
    // The order inside the switch matters: the working copy goes back into A before B replaces it,
    // otherwise "edited" would be lost. The requested id is trimmed, so " B " finds B.
    QVERIFY(load_dynamic_preset_into_active(c, " B "));
    QCOMPARE(current(c), std::string("B"));
    QCOMPARE(c["dynamic_presets"]["A"]["buffs"]["F1"]["name"].get<std::string>(), std::string("edited"));
    QVERIFY(c["dynamic_buffs"].contains("F2") && !c["dynamic_buffs"].contains("F1"));
    // The working copy is independent of the stored preset.
    c["dynamic_buffs"]["F2"]["name"] = "changed";
    QCOMPARE(c["dynamic_presets"]["B"]["buffs"]["F2"]["name"].get<std::string>(), std::string("b"));
}

void PresetsTest::switching_to_unknown_changes_nothing() {
    Json c = cfg_with(R"({"dynamic_buffs": {"F1": {}}, "dynamic_preset_current": "A",
        "dynamic_presets": {"A": {"name": "A", "buffs": {"F1": {}}}}})");
    QVERIFY(!load_dynamic_preset_into_active(c, "nope"));
    QCOMPARE(current(c), std::string("A"));
    QVERIFY(c["dynamic_buffs"].contains("F1"));
}

void PresetsTest::deleting_current_switches_to_first_with_its_records() {
    Json c = cfg_with(R"({"dynamic_buffs": {"F9": {}}, "dynamic_preset_current": "A",
        "dynamic_presets": {"B": {"name": "B", "buffs": {"F2": {}}},
                            "A": {"name": "A", "buffs": {"F9": {}}}}})");
    c["dynamic_presets"].erase("A");  // what the tab's delete does before completing
    // At this point dynamic_preset_current still says A and the working copy still holds F9.
    // Completing has to replace both, choosing B and loading its F2.
    ensure_dynamic_presets(c);
    QCOMPARE(current(c), std::string("B"));
    QVERIFY(c["dynamic_buffs"].contains("F2") && !c["dynamic_buffs"].contains("F9"));
    // Had F9 stayed in the working copy, this sync would write the deleted preset's record into B.
    sync_dynamic_buffs_to_current_preset(c);
    QVERIFY(!c["dynamic_presets"]["B"]["buffs"].contains("F9"));
}

void PresetsTest::bad_ids_and_keys_are_dropped() {
    Json c = cfg_with(R"({"dynamic_buffs": {}, "dynamic_preset_current": "x",
        "dynamic_presets": {"  ": {"name": "blank"}, "x": {"name": "X", "buffs": {"+": {}, "alt+j": 3}}, "y": 5}})");
    ensure_dynamic_presets(c);
    // Only the blank id goes. The preset y survives although its value is the number 5, and
    // becomes an empty preset named after its id.
    QCOMPARE(c["dynamic_presets"].size(), size_t(2));
    // "+" names no key and is dropped, "alt+j" is rewritten as "Alt+J", and the value 3, not being
    // a map, becomes a default record.
    QCOMPARE(c["dynamic_presets"]["x"]["buffs"].dump(), std::string(R"({"Alt+J":{"enabled":true}})"));
    QCOMPARE(c["dynamic_presets"]["y"].dump(), std::string(R"({"name":"y","buffs":{}})"));
}

void PresetsTest::non_map_config_is_left_alone() {
    // An array has no preset keys to look up or add, so each call must return without throwing or
    // turning it into a map.
    Json c = Json::array({1});
    ensure_dynamic_presets(c);
    sync_dynamic_buffs_to_current_preset(c);
    QVERIFY(!load_dynamic_preset_into_active(c, "preset1"));
    QCOMPARE(c.dump(), std::string("[1]"));
}

// These tests need no application object, as they use neither an event loop nor files.
QTEST_APPLESS_MAIN(PresetsTest)
#include "presets_test.moc"
