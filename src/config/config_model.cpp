/*
 * Turns the stored JSON document into plain values and back. parse() repairs the document and
 * hands it to read(), which keeps a copy in the model and fills the settings groups, timers and
 * presets from it. to_json() starts from that kept copy and writes the groups and lists over it.
 */
#include "config/config_model.h"

#include "config/config_defaults.h"
#include "config/config_repair.h"
#include "config/presets.h"

namespace velmora {

ConfigModel ConfigModel::parse(const Json& stored) {
    Json cfg = stored.is_object() ? stored : DEFAULT_CFG();
    const bool filled = repair_stored_config(cfg);
    ConfigModel m = read(cfg);
    // read() starts a new model with this flag false, so the result of the repair has to be
    // carried over afterwards.
    m.filled_defaults_ = filled;
    return m;
}

namespace {

// Gives a shared null for a missing key or a value that is not an object, so read() can look
// inside a preset without checking each level first.
const Json& member(const Json& obj, const char* key) {
    static const Json none;
    if (!obj.is_object()) return none;
    const auto it = obj.find(key);
    return it == obj.end() ? none : *it;
}

}  // namespace

ConfigModel ConfigModel::read(const Json& repaired) {
    ConfigModel m;
    m.stored_ = repaired.is_object() ? repaired : Json::object();
    const Json& cfg = m.stored_;

    m.view = ViewSettings::from_json(cfg);
    m.placement = WindowPlacement::from_json(cfg);
    m.hotkeys = HotkeySettings::from_json(cfg);
    m.end_sounds = EndSounds::from_json(cfg);
    m.cursor = CursorSettings::from_json(cfg);
    m.update = UpdateState::from_json(cfg);
    m.tools = ToolStartSettings::from_json(cfg);
    m.speech_service = SpeechServiceOverrides::from_json(cfg);

    const Json& fixed = member(cfg, "fixed_buffs");
    // Each array element gives one timer and none is skipped, so timer i belongs to element i of
    // the stored list. Config::click_timer_record() relies on this to find a record by index.
    if (fixed.is_array())
        for (const Json& rec : fixed) m.click_timers.push_back(ClickTimer::from_json(rec));
    m.hotkey_timers = hotkey_timers_from_json(member(cfg, "dynamic_buffs"));
    const Json& presets = member(cfg, "dynamic_presets");
    if (presets.is_object())
        for (auto it = presets.begin(); it != presets.end(); ++it)
            m.presets.push_back(HotkeyPreset{qs(it.key()), json_as_text(member(it.value(), "name")),
                                             hotkey_timers_from_json(member(it.value(), "buffs"))});
    m.current_preset = json_as_text(member(cfg, "dynamic_preset_current"));
    return m;
}

Json ConfigModel::to_json() const {
    Json cfg = stored_;
    view.write_into(cfg);
    placement.write_into(cfg);
    hotkeys.write_into(cfg);
    end_sounds.write_into(cfg);
    cursor.write_into(cfg);
    update.write_into(cfg);
    tools.write_into(cfg);
    speech_service.write_into(cfg);

    // The list and the preset map are built anew, so a timer or preset taken out of the vectors
    // also leaves the document.
    Json fixed = Json::array();
    for (const ClickTimer& t : click_timers) fixed.push_back(t.to_json());
    cfg["fixed_buffs"] = std::move(fixed);
    cfg["dynamic_buffs"] = hotkey_timers_to_json(hotkey_timers);
    Json presets_json = Json::object();
    for (const HotkeyPreset& p : presets) {
        Json preset = Json::object();
        preset["name"] = ss(p.name);
        preset["buffs"] = hotkey_timers_to_json(p.timers);
        presets_json[ss(p.id)] = std::move(preset);
    }
    cfg["dynamic_presets"] = std::move(presets_json);
    cfg["dynamic_preset_current"] = ss(current_preset);
    // The same completion every save runs, so the file never holds a current
    // preset that differs from the working copy.
    sync_dynamic_buffs_to_current_preset(cfg);
    return cfg;
}

// Returns the first match or null. The pointer goes into the vector, so adding or removing timers
// can make it invalid.
ClickTimer* ConfigModel::click_timer(const QString& id) {
    for (ClickTimer& t : click_timers)
        if (t.id == id) return &t;
    return nullptr;
}

// Searches the working copy only, not the timers held in the presets.
HotkeyTimer* ConfigModel::hotkey_timer(const QString& key) {
    for (KeyedHotkeyTimer& t : hotkey_timers)
        if (t.key == key) return &t.timer;
    return nullptr;
}

}  // namespace velmora
