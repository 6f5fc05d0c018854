// Time per save_cfg with a large configuration: 100 click timers and five
// presets of 30 hotkey timers (every save completes presets, backs up, fsyncs).
#include "base/app_paths.h"
#include "config/config.h"
#include "config/config_defaults.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmora;

// Builds one large configuration in memory and times save_cfg on it, with the files in a temporary
// directory. big_config starts from the defaults and adds the click timers and presets;
// BM_save_cfg points the paths at that directory and creates the data folder before the first
// save. The configuration is built outside the timed loop, so only the volume change and the save
// are measured.
static Json big_config() {
    Json cfg = DEFAULT_CFG();
    for (int i = 0; i < 100; ++i) {
        Json rec = default_fixed_record_fields();
        rec["id"] = "npc" + std::to_string(i + 1);
        rec["name"] = "클릭 타이머 " + std::to_string(i + 1);
        cfg["fixed_buffs"].push_back(rec);
    }
    cfg["dynamic_presets"] = Json::object();
    for (int p = 1; p <= 5; ++p) {
        Json buffs = Json::object();
        for (int k = 0; k < 30; ++k) {
            // k = 0 gives Ctrl+A, k = 1 Alt+B and k = 26 Ctrl+A1: the suffix keeps the labels
            // distinct once the letters wrap.
            const std::string key = (k % 2 ? "Alt+" : "Ctrl+") + std::string(1, char('A' + k % 26)) +
                                    (k >= 26 ? "1" : "");
            buffs["F" + std::to_string(k + 1)] = Json{{"name", "버프 " + key}, {"icon", ""},
                                                      {"duration", 120}, {"alert_sec", 10},
                                                      {"sound", "tts:ko-KR-SunHiNeural"},
                                                      {"vol", 100}, {"enabled", true},
                                                      {"repeat", false}};
        }
        cfg["dynamic_presets"]["preset" + std::to_string(p)] =
            Json{{"name", "프리셋 " + std::to_string(p)}, {"buffs", buffs}};
    }
    cfg["dynamic_preset_current"] = "preset1";
    cfg["dynamic_buffs"] = cfg["dynamic_presets"]["preset1"]["buffs"];
    return cfg;
}

static void BM_save_cfg(benchmark::State& state) {
    QTemporaryDir dir;
    const QString base = dir.filePath("base");
    set_paths(make_app_paths(base, base, false, dir.filePath("base/data")));
    QDir().mkpath(paths().DATA_DIR);
    Json cfg = big_config();
    // Untimed, so the first write into the empty directory does not count.
    save_cfg(cfg);
    int n = 0;
    for (auto _ : state) {
        // Runs from 0 to 99 and wraps, so neighbouring timed saves differ.
        cfg["volume"] = n++ % 100;  // a slider drag: one small change per save
        save_cfg(cfg);
    }
}
BENCHMARK(BM_save_cfg)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
