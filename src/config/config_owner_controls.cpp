// The pause, the hotkeys, the main settings page and the tools' start flags.
#include "config/config_owner.h"

#include "config/config.h"

#include <utility>

namespace velmora {

namespace {

template <typename T>
bool assign(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

// Applies `edit` to a copy of the model's group; when it reports a change the
// copy is written into its keys and saved.
template <typename Group, typename Edit>
bool change_group(Group& group, Edit edit) {
    Group edited = group;
    if (!edit(edited)) return false;
    edited.write_into(CFG);
    group = std::move(edited);
    save_cfg_logged(CFG);
    return true;
}

}  // namespace

bool Config::set_global_paused(bool paused) {
    model();
    return change_group(model_.hotkeys,
                        [&](HotkeySettings& h) { return assign(h.global_paused, paused); });
}

bool Config::set_auto_status_pause_enabled(bool enabled) {
    model();
    return change_group(model_.hotkeys, [&](HotkeySettings& h) {
        return assign(h.auto_status_pause_enabled, enabled);
    });
}

bool Config::set_chat_mode_enabled(bool enabled) {
    model();
    return change_group(model_.hotkeys,
                        [&](HotkeySettings& h) { return assign(h.chat_mode_enabled, enabled); });
}

bool Config::set_hotkeys_toggle_key(const QString& key) {
    model();
    return change_group(model_.hotkeys,
                        [&](HotkeySettings& h) { return assign(h.toggle_key, key); });
}

bool Config::hotkey_timer_enabled(const QString& key) {
    model();
    const HotkeyTimer* timer = model_.hotkey_timer(key);
    return !timer || timer->enabled;
}

bool Config::set_view_visible(bool visible) {
    model();
    return change_group(model_.view,
                        [&](ViewSettings& v) { return assign(v.overlay_view_visible, visible); });
}

bool Config::set_view_shown_parts(bool stopwatch, bool fixed, bool dynamic) {
    model();
    return change_group(model_.view, [&](ViewSettings& v) {
        const bool a = assign(v.show_stopwatch, stopwatch);
        const bool b = assign(v.show_fixed, fixed);
        const bool c = assign(v.show_dynamic, dynamic);
        return a || b || c;
    });
}

bool Config::set_layout_mode(const QString& mode) {
    model();
    return change_group(model_.view, [&](ViewSettings& v) { return assign(v.layout_mode, mode); });
}

bool Config::set_view_scale(int percent) {
    model();
    return change_group(model_.view, [&](ViewSettings& v) { return assign(v.view_scale, percent); });
}

bool Config::set_bg_alpha(int alpha) {
    model();
    return change_group(model_.view, [&](ViewSettings& v) { return assign(v.bg_alpha, alpha); });
}

bool Config::set_volume(int volume) {
    model();
    return change_group(model_.view, [&](ViewSettings& v) { return assign(v.volume, volume); });
}

bool Config::set_settings_pos(int x, int y) {
    model();
    const std::optional<std::array<int, 2>> pos = std::array<int, 2>{x, y};
    return change_group(model_.placement,
                        [&](WindowPlacement& p) { return assign(p.settings_pos, pos); });
}

bool Config::set_optimizer_start_enabled(bool enabled) {
    model();
    return change_group(model_.tools, [&](ToolStartSettings& t) {
        return assign(t.optimizer_start_enabled, enabled);
    });
}

bool Config::set_magnifier_start_enabled(bool enabled) {
    model();
    return change_group(model_.tools, [&](ToolStartSettings& t) {
        return assign(t.magnifier_start_enabled, enabled);
    });
}

}  // namespace velmora
