/*
 * Holds ConfigModel to the behaviour of load_cfg and save_cfg, then checks how it reads odd values
 * and what an edit changes in its output. The round trip sends the same stored bytes down two
 * paths, one through a temporary data folder and the global CFG, the other through parse and
 * to_json in memory, and compares the resulting text. The remaining tests parse small JSON texts,
 * look at the typed fields, change some of them and inspect what to_json gives back, key order
 * included.
 */
#include "config/config.h"
#include "config/config_defaults.h"
#include "config/config_model.h"
#include "config/json_store.h"
#include "support/temp_data_dir.h"

#include <QtTest>

using namespace velmora;
using velmora::testing::TempDataDir;

namespace {

// What the program writes today for a stored file: load it, save it.
QByteArray load_and_save(const QByteArray& stored) {
    // The stored file has to be in place before load_cfg runs. CFG is global, so every call
    // replaces the configuration left by the one before.
    TempDataDir tmp;
    tmp.write_file("base/data/config.json", stored);
    CFG = load_cfg();
    save_cfg(CFG);
    return tmp.read_file(tmp.paths().CFG_PATH);
}

// Touches neither disk nor CFG. Json::parse gets no error fallback here, so the stored bytes must
// be well-formed JSON, though they need not be an object.
QByteArray model_trip(const QByteArray& stored) {
    return QByteArray::fromStdString(
        json_text(ConfigModel::parse(Json::parse(stored.toStdString())).to_json()));
}

// Shared by the round trip and by values_read_by_the_load_rules, which expects exact results from
// it: changing a value here means changing the matching check there.
const char* NUMERIC_TEXT = R"({
  "bg_alpha": 77.9,
  "view_scale": "125",
  "pos": [10.5, 20],
  "update_postpone_until": "1900000000",
  "fixed_buffs": [
    {"id": "a", "name": 5, "duration": "600", "alert_sec": " 20 ", "vol": 80.5, "show": "yes",
     "sound": null}
  ],
  "dynamic_buffs": {"F1": {"duration": "45", "enabled": 0}}
})";

}  // namespace

class ConfigModelTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row, so the two must be renamed together.
    void round_trip_is_what_load_and_save_write_data();
    void round_trip_is_what_load_and_save_write();
    void values_read_by_the_load_rules();
    void an_edit_changes_only_its_own_field();
    void an_edited_working_copy_reaches_the_current_preset();
    void placement_lists_are_read_by_their_first_two_numbers_data();
    void placement_lists_are_read_by_their_first_two_numbers();
};

// Rows carry no expected result, because the test works it out with load_and_save. A new case
// needs only its input.
void ConfigModelTest::round_trip_is_what_load_and_save_write_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("today's defaults") << QByteArray::fromStdString(json_text(DEFAULT_CFG()));
    {
        // The value load_cfg returns is dropped: the row wants the bytes it left in the file. The
        // block ends the temporary folder's life before the next rows are added.
        TempDataDir tmp;
        load_cfg();  // a fresh file: the defaults, then the first preset
        QTest::newRow("fresh file") << tmp.read_file(tmp.paths().CFG_PATH);
    }
    QTest::newRow("hand-edited, numeric text, compact, own key order") << QByteArray(NUMERIC_TEXT);
    QTest::newRow("unknown keys at the top and inside records") << QByteArray(R"({
      "my_own": {"nested": [1, 2.5, "x"]},
      "fixed_buffs": [{"id": "n", "note": "keep me", "duration": 90}],
      "dynamic_buffs": {"Alt+J": {"name": "j", "color": [1, 2], "future_field": null}},
      "dynamic_presets": {"preset1": {"name": "P", "buffs": {}, "extra": true}},
      "zz_last": "end"
    })");
    // The two spellings of Ctrl+F1 compete for one key once hotkeys are put in their usual form.
    // The row does not say which of them wins, only that both paths must agree.
    QTest::newRow("old file with legacy keys") << QByteArray(R"({
      "fixed_buff": {"name": "길드", "icon": "g.png", "duration": 60, "alert_sec": 5, "sound": ""},
      "dynamic_buffs": {"ctrl+f1": {"name": "one"}, "Ctrl+F1": {"name": "two"}},
      "hotkeys_toggle_key": "scrolllock",
      "global_paused": true
    })");
    QTest::newRow("broken presets") << QByteArray(R"({
      "dynamic_buffs": {"F2": {"name": "working"}},
      "dynamic_presets": {" ": {"name": "blank id"}, "p2": 5,
                          "p3": {"name": "  ", "buffs": {"ctrl+x": 3, "+": {}, "f4": {"duration": "7"}}}},
      "dynamic_preset_current": "gone"
    })");
    QTest::newRow("wrong types everywhere") << QByteArray(R"({
      "layout_mode": 3, "volume": "loud", "overlay_view_visible": "no",
      "cursor_highlight_color": [1, 2], "update_base_urls": "one", "settings_pos": [1],
      "pos_anchor_ratio": [0.5, 0.25], "pos_screen": [0, 0, 1920, 1040, 1.25],
      "fixed_buffs": [7, {"id": ""}, {"id": "a"}, {"id": "a"}]
    })");
    QTest::newRow("not an object") << QByteArray("[1, 2, 3]");
}

void ConfigModelTest::round_trip_is_what_load_and_save_write() {
    QFETCH(QByteArray, stored);
    const QByteArray today = load_and_save(stored);
    const QByteArray once = model_trip(stored);
    QCOMPARE(once, today);
    // A second trip must change nothing, so one pass has to complete all repairs.
    QCOMPARE(model_trip(once), once);
}

void ConfigModelTest::values_read_by_the_load_rules() {
    const ConfigModel m = ConfigModel::parse(Json::parse(NUMERIC_TEXT));
    QVERIFY(m.filled_defaults());  // loading saves such a file at once
    QVERIFY(!ConfigModel::parse(DEFAULT_CFG()).filled_defaults());
    // Fractions are cut off, not rounded: 77.9 reads as 77, and 80.5 below as 80.
    QCOMPARE(m.view.bg_alpha, 77);
    QCOMPARE(m.view.view_scale, 125);
    QCOMPARE(m.view.layout_mode, QStringLiteral("vertical"));  // filled in
    QCOMPARE(m.placement.pos[0], 10);
    QCOMPARE(m.update.postpone_until, std::int64_t(1900000000));
    QVERIFY(!m.hotkeys.global_paused);
    QCOMPARE(m.hotkeys.toggle_key, QStringLiteral("Pause"));
    QCOMPARE(m.click_timers.size(), size_t(1));
    const ClickTimer& c = m.click_timers[0];
    // The stored name is the number 5, which is read as text. In the same record "yes" reads as
    // true and a null sound as an empty string.
    QCOMPARE(c.name, QStringLiteral("5"));
    QCOMPARE(c.duration, 600);
    QCOMPARE(c.alert_sec, 20);
    QCOMPARE(c.vol, 80);
    QVERIFY(c.show);
    QCOMPARE(c.sound, QString());
    QCOMPARE(c.icon, QStringLiteral("npc.png"));  // filled in by the repair
    QCOMPARE(m.hotkey_timers.size(), size_t(1));
    QCOMPARE(m.hotkey_timers[0].timer.duration, 45);
    QVERIFY(!m.hotkey_timers[0].timer.enabled);
    QCOMPARE(m.hotkey_timers[0].timer.name, QStringLiteral("BUFF"));  // absent: the card's default
    // The text holds no presets, so one is made from the working timers, which is why its F1 timer
    // also has duration 45.
    QCOMPARE(m.presets.size(), size_t(1));
    QCOMPARE(m.presets[0].id, QStringLiteral("preset1"));
    QCOMPARE(m.presets[0].name, QStringLiteral("프리셋 1"));
    QCOMPARE(m.current_preset, QStringLiteral("preset1"));
    QCOMPARE(m.presets[0].timers[0].timer.duration, 45);

    // A current id that names no preset: the first one is current with its own timers.
    const ConfigModel broken = ConfigModel::parse(Json::parse(R"({
      "dynamic_buffs": {"F2": {}},
      "dynamic_presets": {" ": {}, "p3": {"name": " ", "buffs": {"ctrl+x": 3, "+": {}}}},
      "dynamic_preset_current": "gone"})"));
    // The blank id is dropped, which leaves p3 as the first preset, and its blank name gives way
    // to its id. Its timers replace the working F2: "+" is dropped, while "ctrl+x" survives as
    // Ctrl+X although its stored value is 3, not an object.
    QCOMPARE(broken.current_preset, QStringLiteral("p3"));
    QCOMPARE(broken.presets.size(), size_t(1));
    QCOMPARE(broken.presets[0].name, QStringLiteral("p3"));
    QCOMPARE(broken.hotkey_timers.size(), size_t(1));
    QCOMPARE(broken.hotkey_timers[0].key, QStringLiteral("Ctrl+X"));
}

// What counts is whether a value differs from the one read, not whether it was assigned.
void ConfigModelTest::an_edit_changes_only_its_own_field() {
    ConfigModel m = ConfigModel::parse(Json::parse(R"({
      "fixed_buffs": [{"note": 1, "id": "a", "duration": "600", "alert_sec": "9"}],
      "view_scale": "125", "my_own": 1})"));
    m.click_timers[0].duration = 600;  // the same value: the stored text stays
    Json out = m.to_json();
    QCOMPARE(out["fixed_buffs"][0]["duration"], Json("600"));

    m.click_timers[0].duration = 700;
    m.view.view_scale = 150;
    out = m.to_json();
    const Json& rec = out["fixed_buffs"][0];
    QCOMPARE(rec["duration"], Json(700));
    QCOMPARE(rec["alert_sec"], Json("9"));
    // These checks rely on Json keeping keys in the order they were stored: note, id, duration.
    // Sorted keys would put alert_sec first.
    QCOMPARE(rec.begin().key(), std::string("note"));  // its place and its neighbours kept
    QCOMPARE(std::next(rec.begin(), 2).key(), std::string("duration"));
    QCOMPARE(out["view_scale"], Json(150));
    QCOMPARE(out.begin().key(), std::string("fixed_buffs"));
    QCOMPARE(out["my_own"], Json(1));

    // A setting the file lacked and a default value: absent keys stay absent
    // until a value differs from the default.
    QVERIFY(!out.contains("fixed_end_sound"));
    m.end_sounds.fixed_sound = QStringLiteral("bell.wav");
    out = m.to_json();
    QCOMPARE(out["fixed_end_sound"], Json("bell.wav"));
    QVERIFY(!out.contains("fixed_end_sound_vol"));
    QCOMPARE(std::prev(out.end()).key(), std::string("fixed_end_sound"));  // appended
}

// Preset a is stored with no timers while the working copy has F1. Writing out must copy the
// working timers into a, the current preset, and leave b with its own F9.
void ConfigModelTest::an_edited_working_copy_reaches_the_current_preset() {
    ConfigModel m = ConfigModel::parse(Json::parse(R"({
      "dynamic_buffs": {"F1": {"duration": 30}},
      "dynamic_presets": {"a": {"name": "A", "buffs": {}}, "b": {"name": "B", "buffs": {"F9": {}}}},
      "dynamic_preset_current": "a"})"));
    // Stops the test here if the lookup finds nothing, before the next line uses the pointer.
    QVERIFY(m.hotkey_timer(QStringLiteral("F1")));
    m.hotkey_timer(QStringLiteral("F1"))->duration = 90;
    const Json out = m.to_json();
    QCOMPARE(out["dynamic_buffs"]["F1"]["duration"], Json(90));
    QCOMPARE(out["dynamic_presets"]["a"]["buffs"], out["dynamic_buffs"]);
    QVERIFY(out["dynamic_presets"]["b"]["buffs"].contains("F9"));
}

using Pair = std::optional<std::array<double, 2>>;
// Lets Qt Test keep a Pair in a data column. The alias is needed because the macro would split the
// full type at its comma.
Q_DECLARE_METATYPE(Pair)

void ConfigModelTest::placement_lists_are_read_by_their_first_two_numbers_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<Pair>("read");
    QTest::newRow("two numbers") << QByteArray("[0.25, 0.75]") << Pair({0.25, 0.75});
    QTest::newRow("a third number") << QByteArray("[0.25, 0.75, 9]") << Pair({0.25, 0.75});
    QTest::newRow("more after them, of any type") << QByteArray(R"([0.25, 0.75, "x", null])") << Pair({0.25, 0.75});
    QTest::newRow("one number") << QByteArray("[0.25]") << Pair();
    // Numeric text is not converted in these lists, unlike in a record's duration, and the number
    // after it does not take its place.
    QTest::newRow("the second is not a number") << QByteArray(R"([0.25, "0.75", 1])") << Pair();
    QTest::newRow("empty") << QByteArray("[]") << Pair();
}

// Each list is read by every key that holds a pair; a key without a readable
// pair falls back as it always has (pos to its default, the others to none).
void ConfigModelTest::placement_lists_are_read_by_their_first_two_numbers() {
    QFETCH(QByteArray, list);
    QFETCH(Pair, read);
    const std::string text = list.toStdString();
    const ConfigModel m = ConfigModel::parse(Json::parse(
        R"({"pos": )" + text + R"(, "pos_anchor_ratio": )" + text + R"(, "settings_pos": )" + text + "}"));
    // Whole-number positions drop the fraction, so [0.25, 0.75] is expected as {0, 0}. No pair
    // stays no pair.
    const auto as_ints = [](const Pair& p) {
        return p ? std::optional<std::array<int, 2>>({int((*p)[0]), int((*p)[1])}) : std::nullopt;
    };
    QCOMPARE(Pair(m.placement.anchor_ratio), read);
    QVERIFY(m.placement.settings_pos == as_ints(read));
    const auto default_pos = ConfigModel::parse(DEFAULT_CFG()).placement.pos;
    // A pair read as {0, 0} is a real position and must not be taken for a missing one; only an
    // unreadable list gives the default.
    QVERIFY(m.placement.pos == as_ints(read).value_or(default_pos));
}

// Runs without a GUI application, so tests that need widgets cannot be added here.
QTEST_GUILESS_MAIN(ConfigModelTest)
#include "config_model_test.moc"
