// Arbitrary bytes as config.json: loading must repair, never crash, and give
// a configuration that keeps its invariants and survives a save/load round trip.
#include "base/app_paths.h"
#include "config/config.h"
#include "config/config_defaults.h"
#include "base/hotkey_string.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace velmora;

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void check_invariants(const Json& cfg) {
    require(cfg.is_object(), "object");
    const Json defaults = DEFAULT_CFG();
    // Only the presence of the default keys is tested, not their values. It comes before the
    // lookups below, which index cfg by name without asking first.
    for (auto& [key, value] : defaults.items()) require(cfg.contains(key), "default key");
    require(cfg["global_paused"] == false, "unpaused");
    const QString toggle = qs(cfg["hotkeys_toggle_key"].get<std::string>());
    require(!toggle.isEmpty() && toggle != "ScrollLock", "toggle key");
    // A stored toggle key must already be in normal form, so normalising it again changes nothing.
    require(normalize_hotkey_string(toggle) == toggle, "toggle normalised");
    require(cfg["fixed_buffs"].is_array(), "fixed list");
    QSet<QString> ids;
    for (const Json& rec : cfg["fixed_buffs"]) {
        require(rec.is_object() && rec["id"].is_string(), "fixed record");
        const QString id = qs(rec["id"].get<std::string>());
        require(!ids.contains(id), "unique ids");
        ids.insert(id);
    }
    require(cfg["dynamic_buffs"].is_object(), "dynamic map");
    for (auto& [key, rec] : cfg["dynamic_buffs"].items()) {
        require(normalize_hotkey_string(qs(key)) == qs(key) && !key.empty(), "dynamic key");
        require(rec.is_object() && rec.contains("enabled") && rec.contains("repeat"), "dynamic rec");
    }
    const Json& presets = cfg["dynamic_presets"];
    require(presets.is_object() && !presets.empty(), "presets");
    require(cfg["dynamic_preset_current"].is_string() &&
                presets.contains(cfg["dynamic_preset_current"].get<std::string>()),
            "current preset");
    for (auto& [id, p] : presets.items())
        require(p.is_object() && p.size() == 2 && p["name"].is_string() &&
                    !p["name"].get<std::string>().empty() && p["buffs"].is_object(),
                "preset record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    // The static initialiser runs once per process, so all inputs share the same folder and paths;
    // only the files in it change from run to run.
    static const bool ready = [] {
        const QString base = dir.filePath("base");
        set_paths(make_app_paths(base, base, false, dir.filePath("base/data")));
        return QDir().mkpath(paths().DATA_DIR);
    }();
    require(ready, "temp dir");
    // Removes what an earlier input may have left, so the load below depends on the present bytes
    // alone and a saved crash can be repeated.
    QDir(paths().DATA_BACKUP_DIR).removeRecursively();
    QFile::remove(paths().CFG_PATH + ".bak");
    {
        // The inner scope closes the file, and with that flushes it, before load_cfg opens the
        // same path.
        QFile f(paths().CFG_PATH);
        require(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "write input");
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    Json cfg = load_cfg();
    check_invariants(cfg);
    save_cfg(cfg);
    Json again = load_cfg();
    // The first load may repair the input, but it must finish the repair in one pass. If the
    // second load changed anything more, the two configurations would differ here.
    require(again == cfg, "load is stable after a save");
    return 0;
}
