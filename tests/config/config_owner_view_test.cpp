/*
 * Checks how a view placement travels into the configuration. store_view_placement updates CFG and
 * the typed model in memory, while save_view_placement also writes the file. Both return whether a
 * value changed, so false does not mean that a write failed. Each test sets up its own TempDataDir
 * before it touches the configuration.
 */
#include "config/config.h"
#include "config/config_owner.h"
#include "config/json_store.h"
#include "support/stored_config.h"
#include "support/temp_data_dir.h"

#include <QtTest>

using namespace velmora;
using velmora::testing::TempDataDir;

namespace {

using Ratio = std::optional<std::array<double, 2>>;
using Screen = std::optional<std::array<double, 5>>;


}  // namespace

class ConfigOwnerViewTest : public QObject {
    Q_OBJECT
private slots:
    void placement_is_stored_without_a_save();
    void saving_the_placement_writes_the_file();
};

void ConfigOwnerViewTest::placement_is_stored_without_a_save() {
    TempDataDir tmp;
    set_stored("pos_anchor_ratio", Json::array({0.5, 0.25}));
    set_stored("note", "mine");

    // Neither ratio nor screen known: the stored ratio stays.
    QVERIFY(config().store_view_placement({10, 20}, std::nullopt, std::nullopt));
    // Comparing the dumped text also pins the number type: a 10 held as a double would print as
    // 10.0.
    QCOMPARE(CFG["pos"].dump(), std::string("[10,20]"));
    QCOMPARE(CFG["pos_anchor_ratio"].dump(), std::string("[0.5,0.25]"));
    QVERIFY(CFG["pos_screen"].is_null());

    // Five doubles go in, but the first four must come out as integers and the fifth as 2.0.
    QVERIFY(config().store_view_placement({10, 20}, Ratio({0.75, 0.5}),
                                          Screen({1280, 0, 1920, 1080, 2.0})));
    // The area in whole pixels, as the file has always held it.
    QCOMPARE(CFG["pos_screen"].dump(), std::string("[1280,0,1920,1080,2.0]"));
    QCOMPARE(CFG["pos_anchor_ratio"].dump(), std::string("[0.75,0.5]"));
    QCOMPARE(CFG["note"], Json("mine"));
    // The model has to follow the same store without a reload, with the screen back as doubles.
    const WindowPlacement& p = config().model().placement;
    QCOMPARE(p.pos, (std::array<int, 2>{10, 20}));
    QCOMPARE(p.screen, Screen({1280, 0, 1920, 1080, 2.0}));

    // A missing screen means "not known" and does not count as a change, although one is stored by
    // now.
    QVERIFY(!config().store_view_placement({10, 20}, Ratio({0.75, 0.5}), std::nullopt));
    QVERIFY(nothing_saved(tmp));
}

void ConfigOwnerViewTest::saving_the_placement_writes_the_file() {
    TempDataDir tmp;
    // A move stored earlier reaches the file with the next placement save,
    // even when that one changes nothing.
    QVERIFY(config().store_view_placement({40, 50}, std::nullopt, std::nullopt));
    QVERIFY(!config().save_view_placement({40, 50}, std::nullopt, std::nullopt));
    QCOMPARE(saved_config(tmp)["pos"].dump(), std::string("[40,50]"));

    QVERIFY(config().save_view_placement({41, 50}, Ratio({0.1, 0.2}), std::nullopt));
    const Json file = saved_config(tmp);
    QCOMPARE(file["pos"].dump(), std::string("[41,50]"));
    QCOMPARE(file["pos_anchor_ratio"].dump(), std::string("[0.1,0.2]"));
    // Comparing everything shows that the file and memory agree on every key, not just on the
    // placement.
    QCOMPARE(CFG, file);
}

QTEST_GUILESS_MAIN(ConfigOwnerViewTest)
#include "config_owner_view_test.moc"
