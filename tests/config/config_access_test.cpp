#include "config/config_owner.h"
#include "config/record_fields.h"
#include "support/stored_config.h"
#include "support/temp_data_dir.h"

#include <QtTest>

using namespace velmora;
using velmora::testing::TempDataDir;

// Keys and the wheel both ask this before starting a hotkey timer, so a
// hand-edited value must give one answer for both.
class ConfigAccessTest : public QObject {
    Q_OBJECT
private slots:
    void hotkey_timer_enabled_reads_hand_edits();
    void record_numbers_read_and_repair_alike();
};

// Cards read a record's number with record_int and the settings rows repair it
// with repair_record_number: a value one of them accepts the other must keep.
void ConfigAccessTest::record_numbers_read_and_repair_alike() {
    struct Case {
        const char* name;
        Json stored;  // null: the field is absent
        std::optional<int> read;
    };
    const Case cases[] = {
        {"integer", 600, 600},
        {"numeric text", "600", 600},
        {"text with blanks", " 20 ", 20},
        {"fraction", 90.7, 90},
        {"fraction as text", "90.7", 90},
        {"negative text", "-5", -5},
        {"word", "길게", std::nullopt},
        {"empty text", "", std::nullopt},
        {"boolean", true, std::nullopt},
        {"list", Json::array({1}), std::nullopt},
        {"absent", nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        Json rec = Json::object();
        if (!c.stored.is_null()) rec["duration"] = c.stored;
        QVERIFY2(record_number(rec, "duration") == c.read, c.name);
        QCOMPARE(record_int(rec, "duration", 1800), c.read.value_or(1800));
        const bool was_integer = rec.contains("duration") && rec["duration"].is_number_integer();
        QCOMPARE(repair_record_number(rec, "duration", 1800), !was_integer);
        QVERIFY2(rec["duration"] == Json(c.read.value_or(1800)), c.name);
        QVERIFY2(!repair_record_number(rec, "duration", 1800), c.name);  // once is enough
    }
}

void ConfigAccessTest::hotkey_timer_enabled_reads_hand_edits() {
    TempDataDir tmp;
    struct Case {
        const char* name;
        Json buffs;
        bool expected;
    };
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
        if (c.buffs.is_null())
            erase_stored("dynamic_buffs");
        else
            set_stored("dynamic_buffs", c.buffs);
        QVERIFY2(config().hotkey_timer_enabled("F1") == c.expected, c.name);
    }
}

QTEST_MAIN(ConfigAccessTest)
#include "config_access_test.moc"
