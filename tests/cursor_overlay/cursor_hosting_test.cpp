// The view window's hosting of the cursor layer: the six configuration keys
// (bad values repaired), one dialog, saving on every change, closing at exit.
#include "config/config.h"
#include "../overlay/overlay_test_fixture.h"
#include "base/app_paths.h"
#include "cursor_overlay/cursor_config.h"
#include "cursor_overlay/cursor_highlight_overlay.h"
#include "cursor_overlay/cursor_settings_dialog.h"
#include "support/fake_desktop.h"
#include "support/stored_config.h"

#include <QCheckBox>
#include <QFile>
#include <QSlider>

using namespace velmora;
using namespace velmora::testing;

namespace {

// Waits for pending config writes first, so the bytes are those of the last save and not of an
// earlier one. A file that cannot be opened reads as empty bytes.
QByteArray saved_bytes() {
    wait_for_cfg_writes();
    QFile f(paths().CFG_PATH);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The last argument turns exceptions off: text that is not valid JSON gives a discarded value
// instead of throwing.
Json read_saved() { return Json::parse(saved_bytes().toStdString(), nullptr, false); }

}  // namespace

// The keys go into the stored configuration first, then the layer or the whole view window is
// started on them. Results are read from three places: the layer itself, CFG in memory and the
// file on disk.
class CursorHostingTest : public QObject {
    Q_OBJECT
private slots:
    // The short keys s, t, a and c stand for size, thickness, alpha and colour; the test maps them
    // to the stored names. A key left out of a row is erased from the configuration, so its
    // default is expected.
    void bad_stored_values_are_repaired_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("thickness");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<QColor>("color");
        const QColor start(120, 255, 80, 235);
        QTest::newRow("defaults") << QByteArray("{}") << 56 << 4 << 50 << start;
        // Each number is repaired by itself: -4 becomes 1, 900 becomes 255, and in the colour 300
        // becomes 255, -5 becomes 0 and 10.6 rounds to 11. The valid 235 stays.
        QTest::newRow("too large")
            << QByteArray("{\"s\":5000,\"t\":-4,\"a\":900,\"c\":[300,-5,10.6,235]}") << CURSOR_SIZE_MAX
            << 1 << 255 << QColor(255, 0, 11, 235);
        // A list with fewer than four numbers is not filled up; the whole start colour is used.
        QTest::newRow("two numbers") << QByteArray("{\"c\":[1,2]}") << 56 << 4 << 50 << start;
        QTest::newRow("strings")
            << QByteArray("{\"s\":\"big\",\"t\":\"x\",\"a\":null,\"c\":[\"a\",\"b\",\"c\",\"d\"]}") << 56 << 4 << 50
            << start;
        // The first four numbers make the colour and the fifth is dropped.
        QTest::newRow("five numbers") << QByteArray("{\"c\":[1,2,3,4,5]}") << 56 << 4 << 50
                                      << QColor(1, 2, 3, 4);
        // 1e300 does not fit an int, yet it must end at the upper bound like any other large
        // number. A colour written as text is not read and gives the start colour.
        QTest::newRow("not a list") << QByteArray("{\"s\":1e300,\"c\":\"#ff0000\"}") << CURSOR_SIZE_MAX
                                    << 4 << 50 << start;
    }
    void bad_stored_values_are_repaired() {
        QFETCH(QByteArray, json);
        QFETCH(int, size);
        QFETCH(int, thickness);
        QFETCH(int, alpha);
        QFETCH(QColor, color);
        TempDataDir dir;
        ScopedFakeDesktop fake;
        const Json given = Json::parse(json.toStdString());
        for (auto [from, key] : {std::pair{"s", "cursor_highlight_size"},
                                 std::pair{"t", "cursor_highlight_thickness"},
                                 std::pair{"a", "cursor_highlight_alpha"},
                                 std::pair{"c", "cursor_highlight_color"}}) {
            // Erasing matters as much as setting: a value left in the configuration would hide the
            // default the row expects.
            if (given.contains(from))
                set_stored(key, given[from]);
            else
                erase_stored(key);
        }
        // A fresh layer starts with alpha 90 and an opaque colour, while the configuration's
        // defaults are 50 and 235. The "defaults" row therefore fails if apply_cursor_config
        // leaves the layer as it was.
        CursorHighlightOverlay layer;
        apply_cursor_config(layer);
        const QVariantMap snap = layer.snapshot();
        QCOMPARE(snap["size"].toInt(), size);
        QCOMPARE(snap["thickness"].toInt(), thickness);
        QCOMPARE(snap["alpha"].toInt(), alpha);
        QCOMPARE(snap["color"].value<QColor>(), color);
    }

    void view_window_applies_opens_saves_and_closes() {
        ScopedFakeDesktop fake;
        OverlayFixture f;
        // Stored before start(), because the checks right after it expect the layer to carry these
        // values already.
        set_stored("cursor_highlight_enabled", true);
        set_stored("cursor_highlight_size", 80);
        set_stored("cursor_highlight_thickness", 6);
        set_stored("cursor_highlight_alpha", 70);
        set_stored("cursor_highlight_color", Json::array({10, 20, 30, 235}));
        set_stored("cursor_highlight_use_image_cursor", true);
        f.start();
        CursorHighlightOverlay* layer = f.overlay->cursor_highlight;
        QVERIFY(layer);
        QVERIFY(layer->is_enabled());
        QVERIFY(layer->isVisible());  // the empty layer
        QCOMPARE(layer->cursor_style().ring_size, 80);
        QCOMPARE(layer->cursor_style().pen_width, 6);
        QCOMPARE(layer->cursor_style().fill_alpha, 70);
        QCOMPARE(layer->cursor_style().color, QColor(10, 20, 30, 235));
        QVERIFY(layer->cursor_style().use_image_cursor);

        // Opening never writes; one dialog for the whole run.
        const QByteArray before = saved_bytes();
        f.overlay->open_cursor_settings();
        CursorSettingsDialog* dialog = f.overlay->cursor_settings_dialog;
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->parentWidget(), static_cast<QWidget*>(settings_window_of(*f.overlay)));
        QCOMPARE(saved_bytes(), before);
        QVERIFY(CFG["cursor_highlight_color"] == Json::array({10, 20, 30, 235}));
        // Closing must only hide the dialog: the next opening has to show the same object again.
        dialog->close();
        f.overlay->open_cursor_settings();
        QCOMPARE(f.overlay->cursor_settings_dialog.data(), dialog);
        QVERIFY(dialog->isVisible());

        // A change in the dialog is written and saved at once.
        dialog->ring_check->setChecked(true);
        const Json saved = read_saved();
        QVERIFY(saved["cursor_highlight_use_image_cursor"] == Json(false));
        QVERIFY(saved["cursor_highlight_enabled"] == Json(true));
        QVERIFY(saved["cursor_highlight_size"] == Json(80));
        QVERIFY(saved["cursor_highlight_color"][3] == Json(255));
        QVERIFY(CFG["cursor_highlight_thickness"] == Json(6));

        // Closing the view leaves both; program exit closes them.
        f.overlay->close();
        QVERIFY(dialog->isVisible());
        f.overlay->shutdown_at_quit();
        QVERIFY(!dialog->isVisible());
        QVERIFY(!layer->isVisible());
        // The setting was never switched off, so a late tick must not bring the closed layer back.
        layer->tick();
        QVERIFY(!layer->isVisible());
    }
};

QTEST_MAIN(CursorHostingTest)
#include "cursor_hosting_test.moc"

