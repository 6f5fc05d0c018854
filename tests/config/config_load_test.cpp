/*
 * Checks what loading makes of a stored configuration: a test puts a config file, or none, into
 * its own temporary data folder, loads it, and looks at the returned JSON, the file on disk, or
 * both. Loading fills in and repairs values, falls back to a backup or to the defaults when the
 * content is unusable, and keeps the hotkey records and the presets in step. Some repairs stay in
 * memory until the next save, which is why the two places are checked separately. The TempDataDir
 * has to exist before a load or save and outlive it, since it decides the paths in use.
 */
#include "config/config.h"
#include "config/config_defaults.h"
#include "config/json_store.h"
#include "config/presets.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <functional>

using namespace velmora;
using velmora::testing::TempDataDir;

namespace {

QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Does not create folders, so a test that writes a backup makes the backup folder first. The QFile
// closes on return, which flushes the bytes before load_cfg() reads them. A failing QVERIFY leaves
// only this helper, but it still marks the running test as failed.
void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

Json parse(const char* text) { return Json::parse(text); }

}  // namespace

class ConfigLoadTest : public QObject {
    Q_OBJECT
private slots:
    void fresh_file_is_defaults_then_presets();
    void repair_rules();
    void malformed_file_uses_backup_and_writes_it_back();
    void malformed_file_without_backup_gives_defaults();
    void unusable_file_is_kept_aside_before_defaults_data();
    void unusable_file_is_kept_aside_before_defaults();
    void unknown_keys_survive_saves();
    void repairs_reach_file_only_with_next_save();
    void legacy_voice_is_repaired_and_saved();
    void legacy_voice_is_repaired_in_every_preset();
    void file_format_is_ordered_and_unescaped();
};

void ConfigLoadTest::fresh_file_is_defaults_then_presets() {
    TempDataDir tmp;
    CFG = load_cfg();
    const Json written = read_json_file(tmp.paths().CFG_PATH);
    Json expected = DEFAULT_CFG();
    expected["dynamic_presets"] = parse(R"({"preset1": {"name": "프리셋 1", "buffs": {}}})");
    expected["dynamic_preset_current"] = "preset1";
    QCOMPARE(written.dump(), expected.dump());  // dump() keeps order: this checks it too
    QVERIFY(QFileInfo(tmp.paths().ICON_DIR).isDir());
    QVERIFY(QFileInfo(tmp.paths().SOUND_DIR).isDir());
}

// Each case is one stored text and a check on what load_cfg() returns for it. The loop at the end
// gives each case a folder of its own, so files left by one load cannot influence the next.
void ConfigLoadTest::repair_rules() {
    struct Case {
        const char* name;
        const char* file;
        std::function<void(const Json&)> check;
    };
    const std::vector<Case> cases = {
        {"list instead of object gives defaults", R"([1, 2, 3])",
         [](const Json& c) {
             QVERIFY(c.is_object());
             QCOMPARE(c["bg_alpha"].get<int>(), 120);
         }},
        {"missing keys are filled", R"({"bg_alpha": 77})",
         [](const Json& c) {
             QCOMPARE(c["bg_alpha"].get<int>(), 77);
             QCOMPARE(c["layout_mode"].get<std::string>(), std::string("vertical"));
         }},
        {"duplicate and missing click-timer ids",
         R"({"fixed_buffs": [{"id": "a"}, {"id": "a"}, {"name": "x"}]})",
         [](const Json& c) {
             const Json& l = c["fixed_buffs"];
             QCOMPARE(l.size(), size_t(3));
             QCOMPARE(l[0]["id"].get<std::string>(), std::string("a"));
             // The repeated id takes its one-based place in the list as suffix (second record:
             // a_2), and a record without an id is named npc plus its place (third record: npc3).
             QCOMPARE(l[1]["id"].get<std::string>(), std::string("a_2"));
             QCOMPARE(l[2]["id"].get<std::string>(), std::string("npc3"));
             for (const Json& r : l)
                 for (const char* f : {"show", "name", "icon", "duration", "alert_sec", "sound",
                                       "vol", "repeat"})
                     QVERIFY2(r.contains(f), f);
             QCOMPARE(l[2]["name"].get<std::string>(), std::string("x"));
             QCOMPARE(l[0]["name"].get<std::string>(), std::string("NPC 버프"));
         }},
        {"suffixed id already taken stays unique",
         R"({"fixed_buffs": [{"id": "a_3"}, {"id": "a"}, {"id": "a"}]})",
         [](const Json& c) {
             const Json& l = c["fixed_buffs"];
             // The third record would become a_3 by its place, but the first record holds that id,
             // so a further _2 is added.
             QCOMPARE(l[2]["id"].get<std::string>(), std::string("a_3_2"));
         }},
        {"numeric id stored as text and non-map element repaired",
         R"({"fixed_buffs": [{"id": 7}, 5]})",
         [](const Json& c) {
             // The number 7 becomes the text "7". The bare 5 cannot hold fields, so a record of
             // defaults takes its place in the list, and that place gives it the id npc2.
             QCOMPARE(c["fixed_buffs"][0]["id"].get<std::string>(), std::string("7"));
             QCOMPARE(c["fixed_buffs"][1]["id"].get<std::string>(), std::string("npc2"));
             QCOMPARE(c["fixed_buffs"][1]["duration"].get<int>(), 1800);
         }},
        {"fixed_buffs map made from fixed_buff",
         R"({"fixed_buffs": {"x": 1}, "fixed_buff": {"name": "길드", "duration": 60}})",
         [](const Json& c) {
             // fixed_buffs is not a list, so a single record is built from fixed_buff: its name is
             // kept, and the id, show and vol fields it lacks are filled in.
             const Json& l = c["fixed_buffs"];
             QCOMPARE(l.size(), size_t(1));
             QCOMPARE(l[0]["id"].get<std::string>(), std::string("npc1"));
             QCOMPARE(l[0]["name"].get<std::string>(), std::string("길드"));
             QCOMPARE(l[0]["show"].get<bool>(), true);
             QCOMPARE(l[0]["vol"].get<int>(), 100);
         }},
        {"fixed_buffs map with null fixed_buff", R"({"fixed_buffs": 3, "fixed_buff": null})",
         [](const Json& c) {
             QCOMPARE(c["fixed_buffs"][0]["id"].get<std::string>(), std::string("npc1"));
         }},
        {"global pause never survives", R"({"global_paused": true})",
         [](const Json& c) { QCOMPARE(c["global_paused"].get<bool>(), false); }},
        {"ScrollLock pause key", R"({"hotkeys_toggle_key": "scrolllock"})",
         [](const Json& c) { QCOMPARE(c["hotkeys_toggle_key"].get<std::string>(), std::string("Pause")); }},
        {"empty pause key", R"({"hotkeys_toggle_key": ""})",
         [](const Json& c) { QCOMPARE(c["hotkeys_toggle_key"].get<std::string>(), std::string("Pause")); }},
        {"pause key normalised", R"({"hotkeys_toggle_key": "ctrl + f12"})",
         [](const Json& c) { QCOMPARE(c["hotkeys_toggle_key"].get<std::string>(), std::string("Ctrl+F12")); }},
        {"hotkey keys differing in case merge, last value wins, first place kept",
         R"({"dynamic_buffs": {"ctrl+f1": {"name": "one"}, "J": {"name": "j"}, "Ctrl+F1": {"name": "two"}}})",
         [](const Json& c) {
             // ctrl+f1 and Ctrl+F1 normalise to the same key, so three stored entries become two.
             // The merged entry stands before J, where ctrl+f1 was, but carries the name "two"
             // from the later entry.
             const Json& d = c["dynamic_buffs"];
             QCOMPARE(d.size(), size_t(2));
             QCOMPARE(d.begin().key(), std::string("Ctrl+F1"));
             QCOMPARE(d["Ctrl+F1"]["name"].get<std::string>(), std::string("two"));
             QCOMPARE(d["Ctrl+F1"]["enabled"].get<bool>(), true);
             QCOMPARE(d["Ctrl+F1"]["repeat"].get<bool>(), false);
         }},
        {"hotkey that normalises to nothing is dropped; non-map record becomes empty",
         R"({"dynamic_buffs": {"+": {"name": "x"}, "F2": 5}})",
         [](const Json& c) {
             // A lone + leaves no key name after normalising, so its record goes. F2 keeps its
             // key, and the 5 gives way to a record of defaults.
             const Json& d = c["dynamic_buffs"];
             QCOMPARE(d.size(), size_t(1));
             QCOMPARE(d["F2"]["enabled"].get<bool>(), true);
         }},
        {"dynamic_buffs not a map", R"({"dynamic_buffs": [1]})",
         [](const Json& c) { QVERIFY(c["dynamic_buffs"].is_object() && c["dynamic_buffs"].empty()); }},
        {"config from before presets",
         R"({"dynamic_buffs": {"F1": {"name": "블essing"}}})",
         [](const Json& c) {
             // Without stored presets, the working records are wrapped into a new preset1, which
             // becomes the current one.
             QCOMPARE(c["dynamic_preset_current"].get<std::string>(), std::string("preset1"));
             QCOMPARE(c["dynamic_presets"]["preset1"]["name"].get<std::string>(), std::string("프리셋 1"));
             QVERIFY(c["dynamic_presets"]["preset1"]["buffs"].contains("F1"));
         }},
        {"current names a missing preset: first preset's records win",
         R"({"dynamic_buffs": {"F9": {}}, "dynamic_preset_current": "gone",
             "dynamic_presets": {"a": {"name": "A", "buffs": {"F1": {}}}, "b": {"name": "B", "buffs": {}}}})",
         [](const Json& c) {
             // The current id "gone" matches no preset, so "a", the first one, becomes current and
             // its F1 replaces the working F9. That F1 was stored empty and is filled with
             // defaults as well.
             QCOMPARE(c["dynamic_preset_current"].get<std::string>(), std::string("a"));
             QVERIFY(c["dynamic_buffs"].contains("F1"));
             QVERIFY(!c["dynamic_buffs"].contains("F9"));
             QCOMPARE(c["dynamic_buffs"]["F1"]["repeat"].get<bool>(), false);
         }},
        {"working copy wins over the current preset's stored records",
         R"({"dynamic_buffs": {"F9": {}}, "dynamic_preset_current": "b",
             "dynamic_presets": {"a": {"name": "A", "buffs": {"F1": {}}}, "b": {"name": "B", "buffs": {"F2": {}}}}})",
         [](const Json& c) {
             // Here the current id "b" is valid, so the copying goes the other way: F9 from
             // dynamic_buffs replaces F2 in preset b. Preset a is not current and keeps its F1.
             QVERIFY(c["dynamic_presets"]["b"]["buffs"].contains("F9"));
             QVERIFY(!c["dynamic_presets"]["b"]["buffs"].contains("F2"));
             QVERIFY(c["dynamic_presets"]["a"]["buffs"].contains("F1"));
         }},
    };
    for (const Case& tc : cases) {
        TempDataDir tmp;
        write_bytes(tmp.paths().CFG_PATH, tc.file);
        const Json cfg = load_cfg();
        // A failing QCOMPARE inside a check returns only from that lambda, so the loop has to ask
        // QtTest for the state afterwards. Taking the state before the check as well means a case
        // is named only if its own check failed; a failure while writing the file ends the loop
        // without that message.
        const int failures_before = QTest::currentTestFailed();
        tc.check(cfg);
        if (QTest::currentTestFailed() && !failures_before) qWarning("case failed: %s", tc.name);
        if (QTest::currentTestFailed()) return;
    }
}

void ConfigLoadTest::malformed_file_uses_backup_and_writes_it_back() {
    TempDataDir tmp;
    QDir().mkpath(tmp.paths().DATA_BACKUP_DIR);
    write_bytes(tmp.paths().DATA_BACKUP_DIR + "/config.json.bak", R"({"bg_alpha": 33})");
    write_bytes(tmp.paths().CFG_PATH, "{ not json");
    const Json cfg = load_cfg();
    // The value 33 was stored only in the backup, so finding it in both the result and the main
    // file shows that the backup was read and then written back.
    QCOMPARE(cfg["bg_alpha"].get<int>(), 33);
    QCOMPARE(read_json_file(tmp.paths().CFG_PATH)["bg_alpha"].get<int>(), 33);
}

void ConfigLoadTest::malformed_file_without_backup_gives_defaults() {
    TempDataDir tmp;
    write_bytes(tmp.paths().CFG_PATH, "\xff\xfe garbage");
    const Json cfg = load_cfg();
    QCOMPARE(cfg["bg_alpha"].get<int>(), 120);
    QVERIFY(read_json_file(tmp.paths().CFG_PATH).is_object());
}

void ConfigLoadTest::unusable_file_is_kept_aside_before_defaults_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("backup");  // "" = no backup file
    QTest::newRow("malformed, no backup") << QByteArray("{ \"volume\": 40,") << QByteArray();
    QTest::newRow("not text") << QByteArray("\xff\xfe garbage") << QByteArray();
    // This row is well-formed JSON of the wrong kind; it must be kept aside like the malformed
    // ones, although it parses.
    QTest::newRow("a list, not a map") << QByteArray("[1, 2, 3]") << QByteArray();
    QTest::newRow("malformed backup too") << QByteArray("{ \"bg_alpha\": ") << QByteArray("{ nope");
}

void ConfigLoadTest::unusable_file_is_kept_aside_before_defaults() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, backup);
    TempDataDir tmp;
    QDir().mkpath(tmp.paths().DATA_BACKUP_DIR);
    if (!backup.isEmpty()) write_bytes(tmp.paths().DATA_BACKUP_DIR + "/config.json.bak", backup);
    write_bytes(tmp.paths().CFG_PATH, content);
    const Json cfg = load_cfg();
    QCOMPARE(cfg["bg_alpha"].get<int>(), 120);
    QVERIFY(read_json_file(tmp.paths().CFG_PATH).is_object());
    // The digits in the name vary from run to run, so the copy is found by pattern and its form
    // checked separately: eight digits, an underscore, six digits.
    const QStringList kept = QDir(tmp.paths().DATA_BACKUP_DIR)
                                 .entryList({"config_unreadable_*.json"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY2(QRegularExpression("^config_unreadable_\\d{8}_\\d{6}\\.json$").match(kept[0]).hasMatch(),
             qPrintable(kept[0]));
    // Comparing raw bytes shows that the copy holds the content as it was before the defaults
    // replaced it, not a rewritten form.
    QCOMPARE(file_bytes(tmp.paths().DATA_BACKUP_DIR + "/" + kept[0]), content);
    // A second start with the repaired file keeps nothing more aside.
    load_cfg();
    QCOMPARE(QDir(tmp.paths().DATA_BACKUP_DIR).entryList({"config_unreadable_*.json"}, QDir::Files).size(), 1);
}

void ConfigLoadTest::unknown_keys_survive_saves() {
    TempDataDir tmp;
    write_bytes(tmp.paths().CFG_PATH, R"({"my_own": {"x": [1, 2]}, "bg_alpha": 5})");
    CFG = load_cfg();
    CFG["volume"] = 40;
    save_cfg(CFG);
    // The second round starts from what the program wrote itself, so a key that survives one load
    // and save but not the next would show up.
    CFG = load_cfg();
    save_cfg(CFG);
    const Json written = read_json_file(tmp.paths().CFG_PATH);
    QCOMPARE(written["my_own"].dump(), std::string(R"({"x":[1,2]})"));
    QCOMPARE(written["volume"].get<int>(), 40);
}

void ConfigLoadTest::repairs_reach_file_only_with_next_save() {
    TempDataDir tmp;
    Json full = DEFAULT_CFG();
    // The file has the default keys already, and global_paused is the value that loading must
    // reset. That happens in memory, and the bytes on disk stay as they were until save_cfg().
    full["global_paused"] = true;
    write_bytes(tmp.paths().CFG_PATH, QByteArray::fromStdString(full.dump(2)));
    const QByteArray before = file_bytes(tmp.paths().CFG_PATH);
    CFG = load_cfg();
    QCOMPARE(file_bytes(tmp.paths().CFG_PATH), before);  // nothing was filled in: not written
    save_cfg(CFG);
    QCOMPARE(read_json_file(tmp.paths().CFG_PATH)["global_paused"].get<bool>(), false);
}

void ConfigLoadTest::legacy_voice_is_repaired_and_saved() {
    TempDataDir tmp;
    write_bytes(tmp.paths().CFG_PATH, R"({
        "fixed_buffs": [{"id": "a", "sound": "  tts:ko-KR-JiMinNeural ", "repeat": true},
                        {"id": "b", "sound": "bell.mp3", "repeat": true}],
        "dynamic_buffs": {"F1": {"sound": "tts:ko-KR-JiMinNeural", "repeat": true}},
        "dynamic_end_sound": "tts:ko-KR-JiMinNeural"})");
    CFG = load_cfg();
    // Needs CFG loaded first: it works on the global configuration and saves the result itself, so
    // no save_cfg() follows. A replaced voice also has its repeat flag turned off, while the
    // bell.mp3 record keeps its own. The blanks around the first sound must not hide the voice
    // name.
    normalize_legacy_tts_voices();
    const Json written = read_json_file(tmp.paths().CFG_PATH);
    // The same checks run on memory and on disk. The cast gives both pointers the type const
    // Json*, without which the braced list has no single element type to deduce.
    for (const Json* c : {static_cast<const Json*>(&CFG), &written}) {
        QCOMPARE((*c)["fixed_buffs"][0]["sound"].get<std::string>(), std::string("tts:ko-KR-SunHiNeural"));
        QCOMPARE((*c)["fixed_buffs"][0]["repeat"].get<bool>(), false);
        QCOMPARE((*c)["fixed_buffs"][1]["repeat"].get<bool>(), true);
        QCOMPARE((*c)["dynamic_buffs"]["F1"]["sound"].get<std::string>(), std::string("tts:ko-KR-SunHiNeural"));
        QCOMPARE((*c)["dynamic_end_sound"].get<std::string>(), std::string("tts:ko-KR-SunHiNeural"));
        // A sound key that was absent must not be created by the repair.
        QVERIFY(!c->contains("fixed_end_sound"));
    }
}

void ConfigLoadTest::legacy_voice_is_repaired_in_every_preset() {
    TempDataDir tmp;
    write_bytes(tmp.paths().CFG_PATH, R"({
        "dynamic_preset_current": "preset1",
        "dynamic_presets": {
          "preset1": {"name": "사냥", "buffs": {"F1": {"sound": "tts:ko-KR-JiMinNeural", "repeat": true}}},
          "preset2": {"name": "공성", "buffs": {"F2": {"sound": "tts:ko-KR-JiMinNeural", "repeat": true},
                                               "F3": {"sound": "bell.mp3", "repeat": true}}}},
        "dynamic_buffs": {"F1": {"sound": "tts:ko-KR-JiMinNeural", "repeat": true}}})");
    // preset2 is not current, so its records are not in dynamic_buffs; the repair has to walk the
    // stored presets to reach F2.
    CFG = load_cfg();
    normalize_legacy_tts_voices();
    const Json written = read_json_file(tmp.paths().CFG_PATH);
    const std::string fixed_voice = "tts:ko-KR-SunHiNeural";
    for (const Json* c : {static_cast<const Json*>(&CFG), &written}) {
        const Json& presets = (*c)["dynamic_presets"];
        QCOMPARE(presets["preset1"]["buffs"]["F1"]["sound"].get<std::string>(), fixed_voice);
        QCOMPARE(presets["preset2"]["buffs"]["F2"]["sound"].get<std::string>(), fixed_voice);
        QCOMPARE(presets["preset2"]["buffs"]["F2"]["repeat"].get<bool>(), false);
        QCOMPARE(presets["preset2"]["buffs"]["F3"]["repeat"].get<bool>(), true);
    }
    // Switching to the other preset brings the repaired record, not the retired voice.
    QVERIFY(load_dynamic_preset_into_active(CFG, "preset2"));
    QCOMPARE(CFG["dynamic_buffs"]["F2"]["sound"].get<std::string>(), fixed_voice);
}

void ConfigLoadTest::file_format_is_ordered_and_unescaped() {
    TempDataDir tmp;
    CFG = load_cfg();
    CFG["fixed_buffs"] = parse(R"([{"id": "npc1", "name": "블레싱", "duration": 60}])");
    CFG["pos_anchor_ratio"] = parse("[0.5, 0.25]");
    save_cfg(CFG);
    const QString text = QString::fromUtf8(file_bytes(tmp.paths().CFG_PATH));
    QVERIFY(text.startsWith("{\n  \"bg_alpha\": 120,\n  \"lock_pos\": false,\n  \"pos\": [\n    300,\n"));
    QVERIFY(text.contains("\"name\": \"블레싱\""));
    QVERIFY(text.contains("\"duration\": 60"));
    QVERIFY(text.contains("0.25"));
    QVERIFY(text.contains("\"buffs\": {}"));
    QVERIFY(text.indexOf("\"optimizer_start_enabled\"") < text.indexOf("\"dynamic_presets\""));
}

QTEST_GUILESS_MAIN(ConfigLoadTest)
#include "config_load_test.moc"
