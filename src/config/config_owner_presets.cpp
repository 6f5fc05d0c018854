/*
 * Switches, adds, renames and deletes presets, and adds or removes timers in the working copy. The
 * edits go straight into CFG, not into the model, and are then saved. Whenever another preset
 * becomes current, the working copy must first be kept in the old one, or timers held only there
 * would be lost.
 */
#include "config/config.h"
#include "config/config_owner.h"
#include "config/presets.h"

#include <QStringList>

#include <algorithm>

namespace velmora {

namespace {

// The pointer goes into m.presets and is good only until that model is read again.
const HotkeyPreset* find_preset(const ConfigModel& m, const QString& id) {
    const auto it = std::find_if(m.presets.begin(), m.presets.end(),
                                 [&id](const HotkeyPreset& p) { return p.id == id; });
    return it == m.presets.end() ? nullptr : &*it;
}

// The working copy in the document, made a map when it is not one.
Json& working_copy() {
    // operator[] adds a missing key as null, so a missing value and one of the wrong kind both end
    // up as an empty map.
    Json& buffs = CFG["dynamic_buffs"];
    if (!buffs.is_object()) buffs = Json::object();
    return buffs;
}

}  // namespace

bool Config::switch_preset(const QString& id) {
    const ConfigModel& m = model();
    if (id == m.current_preset || !find_preset(m, id)) return false;
    if (!load_dynamic_preset_into_active(CFG, id)) return false;
    save_cfg_logged(CFG);
    return true;
}

QString Config::new_preset_name() {
    // Works on a copy: the completion it runs first is the save's to make.
    Json copy = CFG;
    return make_new_dynamic_preset_name(copy);
}

QString Config::add_preset(const QString& name) {
    QString stored_name = name.trimmed();
    if (stored_name.isEmpty()) stored_name = new_preset_name();
    sync_dynamic_buffs_to_current_preset(CFG);
    const QString id = make_new_dynamic_preset_id(CFG);
    // The preset must be in the map before the load below, which is given only its id.
    CFG["dynamic_presets"][ss(id)] = Json{{"name", ss(stored_name)}, {"buffs", Json::object()}};
    load_dynamic_preset_into_active(CFG, id);
    save_cfg_logged(CFG);
    return id;
}

bool Config::rename_preset(const QString& id, const QString& name) {
    const QString trimmed = name.trimmed();
    const HotkeyPreset* preset = find_preset(model(), id);
    // The trimmed name is compared, so "A " for a preset already named "A" saves nothing.
    if (trimmed.isEmpty() || !preset || preset->name == trimmed) return false;
    Json& rec = CFG["dynamic_presets"][ss(id)];
    if (!rec.is_object()) rec = Json::object();
    rec["name"] = ss(trimmed);
    save_cfg_logged(CFG);
    return true;
}

bool Config::delete_preset(const QString& id) {
    const ConfigModel& m = model();
    if (m.presets.size() <= 1 || !find_preset(m, id)) return false;
    const bool was_current = id == m.current_preset;
    // Runs while the current id still names a preset in the map, since the erase below may remove
    // that very one.
    sync_dynamic_buffs_to_current_preset(CFG);
    Json& presets = CFG["dynamic_presets"];
    presets.erase(ss(id));
    if (was_current) {
        // The size check above leaves at least one preset after the erase, so begin() points at a
        // real entry.
        const std::string first = presets.begin().key();
        CFG["dynamic_preset_current"] = first;
        // The first remaining preset keeps exactly its own timers.
        Json buffs = presets[first]["buffs"];
        // The working copy must change along with the current id before the save, because a save
        // copies the working copy into the current preset: the deleted preset's timers would
        // otherwise replace those of the first one.
        CFG["dynamic_buffs"] = std::move(buffs);
    }
    save_cfg_logged(CFG);
    return true;
}

bool Config::add_hotkey_timer(const QString& key, const HotkeyTimer& timer) {
    Json& buffs = working_copy();
    if (buffs.contains(ss(key))) return false;
    // A new record spells out these fields, in this order; the rest only when
    // they differ from what a missing field means.
    Json rec = Json::object();
    rec["name"] = ss(timer.name);
    rec["icon"] = ss(timer.icon);
    rec["duration"] = timer.duration;
    rec["alert_sec"] = timer.alert_sec;
    rec["sound"] = ss(timer.sound);
    rec["enabled"] = timer.enabled;
    rec["repeat"] = timer.repeat;
    HotkeyTimer added = timer;
    // The record becomes the frame that to_json() writes into, which keeps the field order set
    // above.
    added.stored = std::move(rec);
    buffs[ss(key)] = added.to_json();
    save_cfg_logged(CFG);
    return true;
}

bool Config::remove_hotkey_timer(const QString& key) {
    // find() is used so that a failed removal does not add the key to the document.
    const auto buffs = CFG.find("dynamic_buffs");
    if (buffs == CFG.end() || !buffs->is_object() || buffs->erase(ss(key)) == 0) return false;
    save_cfg_logged(CFG);
    return true;
}

}  // namespace velmora
