/*
 * Keeps three linked parts of the configuration in step: the preset table, the current preset's
 * id, and dynamic_buffs, the working copy of that preset's records. The other functions that take
 * cfg run ensure_dynamic_presets first, so they can rely on a table that is not empty and a
 * current id found in it. Edits live in the working copy until a sync writes them into the table.
 */
#include "config/presets.h"

#include "config/json_store.h"
#include "base/hotkey_string.h"

namespace velmora {

QString json_as_text(const Json& v) {
    if (v.is_string()) return qs(v.get<std::string>());
    if (v.is_null() || v.is_discarded()) return {};
    return qs(v.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Json normalize_dynamic_buffs_dict(const Json& src) {
    Json out = Json::object();
    if (!src.is_object()) return out;
    for (auto it = src.begin(); it != src.end(); ++it) {
        const QString key = normalize_hotkey_string(qs(it.key()));
        // A key the normaliser turns into nothing is dropped with its record, whereas a valid key
        // with a value that is no object stays, with an empty record.
        if (key.isEmpty()) continue;
        Json rec = it.value().is_object() ? it.value() : Json::object();
        if (!rec.contains("enabled")) rec["enabled"] = true;
        out[ss(key)] = std::move(rec);  // a later duplicate keeps the first one's place
    }
    return out;
}

void ensure_dynamic_presets(Json& cfg) {
    if (!cfg.is_object()) return;
    Json presets = Json::object();
    if (cfg.contains("dynamic_presets") && cfg["dynamic_presets"].is_object()) {
        for (auto& [raw_id, value] : cfg["dynamic_presets"].items()) {
            const QString id = qs(raw_id).trimmed();
            if (id.isEmpty()) continue;
            // On a const value, operator[] with a missing key is undefined, so the reads below
            // check contains first.
            const Json rec = value.is_object() ? value : Json::object();
            QString name = rec.contains("name") ? json_as_text(rec["name"]).trimmed() : QString();
            if (name.isEmpty()) name = id;
            Json preset = Json::object();
            preset["name"] = ss(name);
            preset["buffs"] =
                normalize_dynamic_buffs_dict(rec.contains("buffs") ? rec["buffs"] : Json());
            presets[ss(id)] = std::move(preset);
        }
    }
    // With no usable preset, the first one is built from the working copy, so its records are
    // kept.
    if (presets.empty()) {
        Json preset = Json::object();
        preset["name"] = "프리셋 1";
        preset["buffs"] = normalize_dynamic_buffs_dict(
            cfg.contains("dynamic_buffs") ? cfg["dynamic_buffs"] : Json());
        presets["preset1"] = std::move(preset);
    }
    QString current = cfg.contains("dynamic_preset_current")
                          ? json_as_text(cfg["dynamic_preset_current"]).trimmed()
                          : QString();
    // The table has at least one entry here, so begin() is valid. With presets "a" and "c" and
    // current "b", "a" becomes current and its records replace dynamic_buffs.
    if (!presets.contains(ss(current))) {
        current = qs(presets.begin().key());
        // The working copy of a preset that is gone must not leak into another one.
        cfg["dynamic_buffs"] = deepcopy_jsonable(presets[ss(current)]["buffs"]);
    }
    cfg["dynamic_presets"] = std::move(presets);
    cfg["dynamic_preset_current"] = ss(current);
    // An existing object is kept even where it differs from the preset, as it may hold edits not
    // yet synced.
    if (!cfg.contains("dynamic_buffs") || !cfg["dynamic_buffs"].is_object())
        cfg["dynamic_buffs"] = deepcopy_jsonable(cfg["dynamic_presets"][ss(current)]["buffs"]);
}

void sync_dynamic_buffs_to_current_preset(Json& cfg) {
    if (!cfg.is_object()) return;
    ensure_dynamic_presets(cfg);
    const std::string current = ss(json_as_text(cfg["dynamic_preset_current"]).trimmed());
    if (current.empty() || !cfg["dynamic_presets"].contains(current)) return;
    cfg["dynamic_presets"][current]["buffs"] = normalize_dynamic_buffs_dict(cfg["dynamic_buffs"]);
}

bool load_dynamic_preset_into_active(Json& cfg, const QString& preset_id) {
    if (!cfg.is_object()) return false;
    ensure_dynamic_presets(cfg);
    // Must run before the current id changes, or the edits of the preset being left would be lost.
    // Loading the current preset again therefore keeps its edits, and an unknown id returns false
    // only after this save.
    sync_dynamic_buffs_to_current_preset(cfg);
    const std::string id = ss(preset_id.trimmed());
    if (!cfg["dynamic_presets"].contains(id)) return false;
    cfg["dynamic_preset_current"] = id;
    cfg["dynamic_buffs"] = deepcopy_jsonable(cfg["dynamic_presets"][id]["buffs"]);
    return true;
}

QString make_new_dynamic_preset_id(Json& cfg) {
    if (!cfg.is_object()) return {};
    ensure_dynamic_presets(cfg);
    // Gaps are reused: with preset1 and preset3 present the result is preset2. Nothing is
    // reserved, so a second call gives the same id until the caller adds the preset.
    for (int i = 1;; ++i) {
        const QString id = QStringLiteral("preset%1").arg(i);
        if (!cfg["dynamic_presets"].contains(ss(id))) return id;
    }
}

QString make_new_dynamic_preset_name(Json& cfg) {
    if (!cfg.is_object()) return {};
    ensure_dynamic_presets(cfg);
    QStringList names;
    for (auto& [id, preset] : cfg["dynamic_presets"].items())
        names << json_as_text(preset["name"]).trimmed();
    // Searched apart from the ids, so after a rename the number in the name can differ from the
    // one in the id.
    for (int i = 1;; ++i) {
        const QString name = QStringLiteral("프리셋 %1").arg(i);
        if (!names.contains(name)) return name;
    }
}

}  // namespace velmora
