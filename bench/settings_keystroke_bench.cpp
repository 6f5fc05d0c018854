// The UI thread's cost of one keystroke in a click timer's name field, which
// saves the configuration at every keystroke, with a large configuration:
// 100 click timers and 5 presets of 30 hotkey timers. For comparison, the
// same save written synchronously (temp file, fsync, rename, backup).
// Usage: settings_keystroke_bench [keystrokes]   (offscreen platform)
#include "config/config.h"
#include "config/json_store.h"
#include "settings/fixed_row_compact.h"
#include "settings/fixed_timer_tab.h"
#include "overlay/overlay_test_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;
using namespace velmora::testing;

namespace {

// Types into one click timer's name field with simulated key presses and times each one, then
// times the parts separately: the queued save, the serialisation and the edit alone. The global
// CFG is the shared state: it is filled before the fixture starts, and the later loops save it
// again. wait_for_cfg_writes stands between the phases, so the file is read back, and the
// synchronous saves begin, only after the queued writes are done.
void fill_large_config() {
    Json fixed = Json::array();
    for (int i = 0; i < 100; ++i) {
        const std::string name = "클릭 타이머 " + std::to_string(i + 1);
        fixed.push_back(click_record(("npc" + std::to_string(i + 1)).c_str(), name.c_str(), 600));
    }
    CFG["fixed_buffs"] = fixed;
    Json presets = Json::object();
    for (int p = 1; p <= 5; ++p) {
        Json buffs = Json::object();
        for (int k = 0; k < 30; ++k) {
            const std::string key = (k < 12 ? "F" + std::to_string(k + 1)
                                            : "Alt+" + std::string(1, char('A' + k - 12)));
            buffs[key] = hotkey_record(("버프 " + std::to_string(k + 1)).c_str(), 120, 10);
            buffs[key]["sound"] = "tts:ko-KR-SunHiNeural";
        }
        presets["preset" + std::to_string(p)] =
            Json{{"name", "프리셋 " + std::to_string(p)}, {"buffs", buffs}};
    }
    CFG["dynamic_presets"] = presets;
    CFG["dynamic_preset_current"] = "preset1";
    CFG["dynamic_buffs"] = presets["preset1"]["buffs"];
}

struct Stats {
    double median, p95, max, mean;
};

// Takes its own copy to sort and needs at least one sample; every caller collects ten or more.
// With 200 samples the median is v[100], the upper of the two middle values, and p95 is v[190];
// with 20, p95 is v[19], the same as the maximum.
Stats stats_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 95 / 100)], v.back(),
            sum / double(v.size())};
}

void print(const char* what, const Stats& s) {
    std::printf("%-44s median %7.3f ms  p95 %7.3f ms  max %7.3f ms  mean %7.3f ms\n", what,
                s.median, s.p95, s.max, s.mean);
}

// Takes the first field of the file, or -1 if it cannot be opened.
double load_average() {
    QFile f("/proc/loadavg");
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : -1;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before QApplication is constructed, which picks the platform plugin from it; a value
    // already in the environment is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // For a non-numeric argument atoi returns 0, which becomes 10.
    const int keystrokes = argc > 1 ? std::max(10, atoi(argv[1])) : 200;

    OverlayFixture f;
    fill_large_config();
    save_cfg(CFG);
    f.start();
    FixedTimerTab* tab = settings_window_of(*f.overlay)->fixed_tab;
    QLineEdit* name = tab->rows().value(50)->edit_name;
    name->setFocus();
    // Cursor at the end with nothing selected, so the first key appends instead of replacing a
    // selection.
    name->end(false);
    const double load_before = load_average();

    std::vector<double> keystroke_ms;
    QElapsedTimer t;
    for (int i = 0; i < keystrokes; ++i) {
        // Nine letters, then a backspace: i = 8 types an i, i = 9 deletes it, i = 10 types a k.
        const char key = i % 10 == 9 ? '\b' : char('a' + i % 26);
        t.start();
        if (key == '\b')
            QTest::keyClick(name, Qt::Key_Backspace);
        else
            QTest::keyClick(name, key);
        keystroke_ms.push_back(t.nsecsElapsed() / 1e6);
    }
    t.start();
    wait_for_cfg_writes();
    const double drain_ms = t.nsecsElapsed() / 1e6;
    const Json saved = read_json_file(paths().CFG_PATH);
    // Compared now because the next loop types into the field without saving, after which the two
    // differ. Row 50 of the tab is taken to be record 50 of the file.
    const bool saved_name_matches =
        QString::fromStdString(saved["fixed_buffs"][50]["name"].get<std::string>()) == name->text();

    // Where the keystroke's time goes.
    std::vector<double> queued_save_ms, dump_ms, edit_only_ms;
    for (int i = 0; i < std::max(10, keystrokes / 3); ++i) {
        t.start();
        save_cfg_logged(CFG);
        queued_save_ms.push_back(t.nsecsElapsed() / 1e6);
        t.start();
        const std::string text = json_text(CFG);
        dump_ms.push_back(t.nsecsElapsed() / 1e6);
        // Holds to the end of this iteration only, so signals are back on before the next one.
        QSignalBlocker block(name);  // the same keystroke without its save
        t.start();
        QTest::keyClick(name, 'x');
        edit_only_ms.push_back(t.nsecsElapsed() / 1e6);
    }
    // Otherwise writes still queued would overlap the synchronous saves and distort their times.
    wait_for_cfg_writes();

    std::vector<double> sync_ms;
    for (int i = 0; i < std::max(10, keystrokes / 10); ++i) {
        CFG["volume"] = i % 100;
        t.start();
        save_cfg(CFG);
        sync_ms.push_back(t.nsecsElapsed() / 1e6);
    }


    std::printf("load average (1 min): %.2f before, %.2f after\n", load_before, load_average());
    std::printf("keystrokes: %d, configuration: %lld bytes\n", keystrokes,
                static_cast<long long>(QFileInfo(paths().CFG_PATH).size()));
    print("keystroke in a click timer's name field", stats_of(keystroke_ms));
    print("  of which: the queued save (presets, text)", stats_of(queued_save_ms));
    print("  of which: serialising the text", stats_of(dump_ms));
    print("  of which: the line edit without the save", stats_of(edit_only_ms));
    print("synchronous crash-safe save (reference)", stats_of(sync_ms));
    std::printf("writes still queued after the burst took %.1f ms to finish; the file holds "
                "the last keystroke: %s\n", drain_ms, saved_name_matches ? "yes" : "NO");
    return 0;
}
