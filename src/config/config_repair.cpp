/*
 * Repairs a configuration object in place, section by section; the helpers share nothing but that
 * object. Missing top-level keys go in first, so the later steps work on a filled object. The
 * click timers, the toggle key and the hotkey timers are then normalised, and last the presets are
 * completed and the current one is loaded over dynamic_buffs.
 */
#include "config/config_repair.h"

#include "base/hotkey_string.h"
#include "config/config_defaults.h"
#include "config/json_store.h"
#include "config/presets.h"

#include <QSet>

namespace velmora {

namespace {

bool is_empty_id(const Json& v) {
    if (v.is_null()) return true;
    if (v.is_string()) return v.get<std::string>().empty();
    if (v.is_array() || v.is_object()) return v.empty();
    return false;
}

// Looks at top-level keys only: a key that is present but null or incomplete is kept and does not
// count as filled.
bool fill_default_keys(Json& cfg) {
    bool filled = false;
    const Json defaults = DEFAULT_CFG();
    for (auto& [key, value] : defaults.items()) {
        if (!cfg.contains(key)) {
            cfg[key] = deepcopy_jsonable(value);
            filled = true;
        }
    }
    return filled;
}

void repair_fixed_buffs(Json& cfg) {
    if (!cfg["fixed_buffs"].is_array()) {
        // Indexing a missing fixed_buff adds it as null, which is no object, so the record then
        // starts empty.
        const Json& legacy = cfg["fixed_buff"];
        Json rec = legacy.is_object() ? deepcopy_jsonable(legacy) : Json::object();
        if (!rec.contains("id")) rec["id"] = "npc1";
        if (!rec.contains("show")) rec["show"] = true;
        if (!rec.contains("vol")) rec["vol"] = 100;
        cfg["fixed_buffs"] = Json::array({rec});
        return;
    }
    QSet<QString> used;
    Json& list = cfg["fixed_buffs"];
    const Json defaults = default_fixed_record_fields();
    for (size_t i = 0; i < list.size(); ++i) {
        Json& rec = list[i];
        if (!rec.is_object()) rec = Json::object();
        const QString position = QString::number(i + 1);
        QString id = (!rec.contains("id") || is_empty_id(rec["id"])) ? "npc" + position
                                                                       : json_as_text(rec["id"]);
        // The first holder keeps its id. With ids "a", "a_3", "a", the third record tries "a_3",
        // finds it taken and becomes "a_3_2".
        if (used.contains(id)) {
            const QString base = id + "_" + position;
            id = base;
            // Keep ids unique even when the suffixed form is taken as well.
            for (int n = 2; used.contains(id); ++n) id = base + "_" + QString::number(n);
        }
        used.insert(id);
        rec["id"] = ss(id);
        for (auto& [field, value] : defaults.items())
            if (!rec.contains(field)) rec[field] = value;
    }
}

void repair_toggle_key(Json& cfg) {
    QString raw = cfg.contains("hotkeys_toggle_key") ? json_as_text(cfg["hotkeys_toggle_key"])
                                                     : QString();
    if (raw.trimmed().isEmpty()) raw = "Pause";
    QString key = normalize_hotkey_string(raw);
    // Catches text that was not blank but that the normaliser turned into nothing, and ScrollLock,
    // which is not accepted as this key.
    if (key.isEmpty() || key == "ScrollLock") key = "Pause";
    cfg["hotkeys_toggle_key"] = ss(key);
}

void repair_dynamic_buffs(Json& cfg) {
    Json buffs = normalize_dynamic_buffs_dict(cfg["dynamic_buffs"]);
    for (auto& [key, rec] : buffs.items())
        if (!rec.contains("repeat")) rec["repeat"] = false;
    cfg["dynamic_buffs"] = std::move(buffs);
}

}  // namespace

bool repair_stored_config(Json& cfg) {
    if (!cfg.is_object()) return false;
    const bool filled = fill_default_keys(cfg);
    repair_fixed_buffs(cfg);
    cfg["global_paused"] = false;
    repair_toggle_key(cfg);
    repair_dynamic_buffs(cfg);
    ensure_dynamic_presets(cfg);
    // The current id is valid by now, so this stores the repaired working copy in that preset and
    // copies it back. If the stored id named no preset, dynamic_buffs already holds the first
    // preset's records, which may lack "repeat".
    load_dynamic_preset_into_active(cfg, json_as_text(cfg["dynamic_preset_current"]));
    // A preset's records may replace the working copy just repaired: fill them too.
    repair_dynamic_buffs(cfg);
    return filled;
}

}  // namespace velmora
