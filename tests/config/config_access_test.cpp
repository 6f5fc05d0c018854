#include "config/record_fields.h"

#include <QtTest>

using namespace velmora;

class ConfigAccessTest : public QObject {
    Q_OBJECT
private slots:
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

QTEST_MAIN(ConfigAccessTest)
#include "config_access_test.moc"
