#include "config/config.h"

#include "base/app_paths.h"
#include "base/clock.h"
#include "base/data_layout.h"
#include "config/config_defaults.h"
#include "config/config_owner.h"
#include "config/config_repair.h"
#include "config/json_store.h"
#include "config/json_writer.h"
#include "config/presets.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iostream>

namespace velmora {

Json CFG = Json::object();

namespace {

Json defaults_saved() {
    Json cfg = DEFAULT_CFG();
    save_cfg(cfg);
    return cfg;
}

// A configuration file that cannot be used is the user's work all the same:
// it goes to the backup folder under a time-stamped name before the defaults
// take its place. False when it could be neither copied nor moved there.
bool keep_unusable_config_aside(const QString& path) {
    if (!QFileInfo::exists(path)) return true;
    const QString dir = paths().DATA_BACKUP_DIR;
    if (dir.isEmpty() || !QDir().mkpath(dir)) return false;
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(clock::wall_ms()).toString("yyyyMMdd_HHmmss");
    const QString dest = unique_dest_path(join_path(dir, "config_unreadable_" + stamp + ".json"));
    if (QFile::copy(path, dest)) return true;
    if (QFile::rename(path, dest)) return true;
    std::cerr << "velmora: could not keep the unreadable configuration " << path.toStdString()
              << " aside" << std::endl;
    return false;
}

Json defaults_replacing_unusable(const QString& path) {
    keep_unusable_config_aside(path);
    return defaults_saved();
}

}  // namespace

namespace {

void complete_presets(Json& cfg) {
    if (!cfg.is_object()) return;
    try {
        // Completes the presets first, then copies the working copy.
        sync_dynamic_buffs_to_current_preset(cfg);
    } catch (const std::exception&) {
    }
}

}  // namespace

void save_cfg(Json& cfg) {
    config().reload();
    complete_presets(cfg);
    write_json_atomic(paths().CFG_PATH, cfg, true);
}

bool save_cfg_logged(Json& cfg) {
    // Whatever was edited before this save, the completion below edits too.
    config().reload();
    try {
        complete_presets(cfg);
        write_json_queued(paths().CFG_PATH, cfg, true);
        return true;
    } catch (const std::exception& e) {
        std::cerr << "velmora: saving the configuration failed: " << e.what() << std::endl;
        return false;
    }
}

void wait_for_cfg_writes() { json_writer().wait_idle(); }

void finish_cfg_writes() { json_writer().stop(); }

Json load_cfg() {
    ensure_dirs();
    const QString path = paths().CFG_PATH;
    if (!QFileInfo::exists(path)) defaults_saved();

    Json cfg;
    try {
        cfg = load_json_with_backup(path);
    } catch (const JsonFileError&) {
        cfg = defaults_replacing_unusable(path);
    }
    if (!cfg.is_object()) cfg = defaults_replacing_unusable(path);

    const bool filled = repair_stored_config(cfg);
    if (filled) save_cfg(cfg);
    return cfg;
}

namespace {
// Returns true when the stored sound changed.
bool repair_voice(Json& holder, const char* key) {
    if (!holder.contains(key) || !holder[key].is_string()) return false;
    const QString stored = qs(holder[key].get<std::string>());
    QString value = stored.trimmed();
    if (value == "tts:ko-KR-JiMinNeural") value = "tts:ko-KR-SunHiNeural";
    if (value == stored) return false;
    holder[key] = ss(value);
    return true;
}
}  // namespace

void normalize_legacy_tts_voices() {
    if (!CFG.is_object()) return;
    bool changed = false;
    auto repair_record = [&](Json& rec) {
        if (rec.is_object() && repair_voice(rec, "sound")) {
            rec["repeat"] = false;
            changed = true;
        }
    };
    if (CFG.contains("fixed_buffs") && CFG["fixed_buffs"].is_array())
        for (Json& rec : CFG["fixed_buffs"]) repair_record(rec);
    if (CFG.contains("dynamic_buffs") && CFG["dynamic_buffs"].is_object())
        for (auto& [key, rec] : CFG["dynamic_buffs"].items()) repair_record(rec);
    // Every preset, not just the current one: switching to another must not
    // bring the retired voice back.
    if (CFG.contains("dynamic_presets") && CFG["dynamic_presets"].is_object())
        for (auto& [id, preset] : CFG["dynamic_presets"].items())
            if (preset.is_object() && preset.contains("buffs") && preset["buffs"].is_object())
                for (auto& [key, rec] : preset["buffs"].items()) repair_record(rec);
    changed = repair_voice(CFG, "fixed_end_sound") | changed;
    changed = repair_voice(CFG, "dynamic_end_sound") | changed;
    if (changed) save_cfg(CFG);
}

}  // namespace velmora
