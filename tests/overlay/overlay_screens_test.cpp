// Placement of the view window on two offscreen monitors: a 1280x800 primary
// and a 1920x1080 one to its right with a device pixel ratio of 2.
#include "overlay_test_fixture.h"

#include "config/json_store.h"
#include "support/stored_config.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryFile>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

namespace {
// Runs the event loop for 120 ms before it reads the geometry. Called too early, it would return
// the place the window had before the deferred placements.
QRect placed(Overlay& o) {
    QTest::qWait(120);  // both deferred placements after the layout
    return o.geometry();
}
}  // namespace

class OverlayScreensTest : public QObject {
    Q_OBJECT
private slots:
    // The numbers in the other tests hold only if the offscreen platform has read the screen list
    // that main writes, so this is checked first.
    void two_screens_are_there() { QCOMPARE(QGuiApplication::screens().size(), 2); }

    void ratio_places_on_the_stored_screen() {
        OverlayFixture f;
        // The x of 2000 lies in the second monitor's span of 1280 to 3199, and that picks the
        // screen. The ratio then sets the centre: 1280 + 0.5 * 1920 = 2240 and 0.5 * 1080 = 540.
        set_stored("pos", Json::array({2000, 100}));
        set_stored("pos_anchor_ratio", Json::array({0.5, 0.5}));
        f.start();
        const QRect g = placed(*f.overlay);
        QVERIFY(qAbs(g.center().x() - 2240) <= 1);
        QVERIFY(qAbs(g.center().y() - 540) <= 1);
        QCOMPARE(CFG["pos_screen"].dump(), std::string("[1280,0,1920,1080,2.0]"));
    }

    void unplugged_monitor_falls_back_to_primary() {
        OverlayFixture f;
        // No screen reaches x 5000, so the ratio is applied to the primary: 0.25 * 1280 = 320 and
        // 0.75 * 800 = 600.
        set_stored("pos", Json::array({5000, 100}));  // that monitor is gone
        set_stored("pos_anchor_ratio", Json::array({0.25, 0.75}));
        f.start();
        const QRect g = placed(*f.overlay);
        QVERIFY(QRect(0, 0, 1280, 800).contains(g));
        QVERIFY(qAbs(g.center().x() - 320) <= 1);
        QVERIFY(qAbs(g.center().y() - 600) <= 1);
    }

    void window_taller_than_area_sits_at_top() {
        OverlayFixture f;
        set_stored("view_tile", 200);
        set_stored("pos", Json::array({100, 300}));
        Json buffs = Json::object();
        for (int i = 1; i <= 4; ++i) buffs["F" + std::to_string(i)] = hotkey_record("x", 30 + i);
        set_stored("dynamic_buffs", buffs);
        f.start();
        for (int i = 1; i <= 4; ++i) f.overlay->spawn_dynamic_slot(QStringLiteral("F%1").arg(i));
        // The four cards make the window 1000 high on an 800 high screen. It can't fit, so the
        // stored y of 300 gives way to the top edge.
        const QRect g = placed(*f.overlay);
        QCOMPARE(g.height(), 1000);
        QCOMPARE(g.y(), 0);
    }

    void screen_change_replaces_and_saves() {
        OverlayFixture f;
        set_stored("pos", Json::array({2000, 100}));
        set_stored("pos_anchor_ratio", Json::array({0.5, 0.5}));
        f.start();
        placed(*f.overlay);
        f.overlay->placement().check_screen_state();  // same state: nothing is saved
        QVERIFY(!QFileInfo::exists(f.dir.paths().CFG_PATH));
        // What a resolution change looks like to the check: the stored state differs.
        f.overlay->move(1300, 10);  // a move remembers the real state...
        // This has to come after the move, which would overwrite it with the real state.
        f.overlay->placement().set_last_screen_state(QList<double>{1280, 0, 2560, 1440, 1.0});  // ...then the monitor changed
        f.overlay->placement().check_screen_state();
        // The centre returns to 2240 although the window was just moved to x 1300, so the stored
        // ratio decides here and not the last position.
        QVERIFY(qAbs(f.overlay->geometry().center().x() - 2240) <= 1);
        const Json saved = read_json_file(f.dir.paths().CFG_PATH);
        QCOMPARE(saved["pos"][0].get<int>(), f.overlay->x());
    }
};

// The platform plugin reads its screens while QApplication is constructed, so the file and the
// environment variable must be ready before that.
int main(int argc, char** argv) {
    QTemporaryFile config;
    config.open();
    config.write(R"({"synchronousWindowSystemEvents": true, "windowFrameMargins": false, "screens": [
      {"name": "A", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
      {"name": "B", "x": 1280, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2}]})");
    // The plugin opens the file by name, so the buffered text must be on disk by then.
    config.flush();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.fileName()).toUtf8());
    QApplication app(argc, argv);
    OverlayScreensTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "overlay_screens_test.moc"
