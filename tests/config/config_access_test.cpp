#include "config/config.h"
#include "config/config_access.h"
#include "support/temp_data_dir.h"

#include <QtTest>

using namespace velmora;
using velmora::testing::TempDataDir;

// Keys and the wheel both ask this before starting a hotkey timer, so a
// hand-edited value must give one answer for both.
class ConfigAccessTest : public QObject {
    Q_OBJECT
private slots:
    void hotkey_record_enabled_reads_hand_edits();
};

void ConfigAccessTest::hotkey_record_enabled_reads_hand_edits() {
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
            CFG.erase("dynamic_buffs");
        else
            CFG["dynamic_buffs"] = c.buffs;
        QVERIFY2(hotkey_record_enabled("F1") == c.expected, c.name);
    }
}

QTEST_MAIN(ConfigAccessTest)
#include "config_access_test.moc"
