// Helper of json_writer_test: saves a large configuration as fast as a player
// could never type, one queued save per line it prints, until it is killed.
// Usage: config_burst_writer <base folder>
#include "base/app_paths.h"
#include "config/config.h"
#include "config/config_defaults.h"

#include <QDir>
#include <QString>

#include <cstdio>
#include <string>

using namespace velmora;

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const QString base = QString::fromLocal8Bit(argv[1]);
    set_paths(make_app_paths(base, base, false, base + "/data"));
    QDir().mkpath(paths().DATA_DIR);
    Json cfg = DEFAULT_CFG();
    for (int i = 0; i < 100; ++i) {
        Json rec = default_fixed_record_fields();
        rec["id"] = "npc" + std::to_string(i + 1);
        rec["name"] = "클릭 타이머 " + std::to_string(i + 1);
        cfg["fixed_buffs"].push_back(rec);
    }
    save_cfg(cfg);
    std::printf("ready\n");
    std::fflush(stdout);
    for (long n = 1;; ++n) {
        cfg["fixed_buffs"][0]["name"] = "이름 " + std::to_string(n);
        cfg["volume"] = static_cast<int>(n % 100);
        save_cfg_logged(cfg);
        std::printf("%ld\n", n);
        std::fflush(stdout);
    }
}
