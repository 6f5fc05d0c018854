// The pause, the hotkeys, the main settings page and the tools' start flags.
#include "config/config_owner.h"

#include "config/config_owner_edits.h"

namespace velmora {

// edit_group() runs the lambda on a copy of the group and saves only when the copy differs from
// the model, so setting the value it already has returns false.
bool Config::set_global_paused(bool paused) {
    return edit_group(&ConfigModel::hotkeys,
                      [&](HotkeySettings& h) { h.global_paused = paused; });
}

bool Config::set_auto_status_pause_enabled(bool enabled) {
    return edit_group(&ConfigModel::hotkeys, [&](HotkeySettings& h) {
        h.auto_status_pause_enabled = enabled;
    });
}

bool Config::set_chat_mode_enabled(bool enabled) {
    return edit_group(&ConfigModel::hotkeys,
                      [&](HotkeySettings& h) { h.chat_mode_enabled = enabled; });
}

bool Config::set_hotkeys_toggle_key(const QString& key) {
    return edit_group(&ConfigModel::hotkeys,
                      [&](HotkeySettings& h) { h.toggle_key = key; });
}

bool Config::hotkey_timer_enabled(const QString& key) {
    // Called for its effect: it refreshes model_ when that is stale. The lookup then uses model_
    // directly, because hotkey_timer() is not const and model() returns a const reference.
    model();
    const HotkeyTimer* timer = model_.hotkey_timer(key);
    return !timer || timer->enabled;
}

bool Config::set_view_visible(bool visible) {
    return edit_group(&ConfigModel::view,
                      [&](ViewSettings& v) { v.overlay_view_visible = visible; });
}

// The three flags go into one copy, so changing several costs one save. With all three on, passing
// true, false, true alters show_fixed alone and still saves once.
bool Config::set_view_shown_parts(bool stopwatch, bool fixed, bool dynamic) {
    return edit_group(&ConfigModel::view, [&](ViewSettings& v) {
        v.show_stopwatch = stopwatch;
        v.show_fixed = fixed;
        v.show_dynamic = dynamic;
    });
}

bool Config::set_layout_mode(const QString& mode) {
    return edit_group(&ConfigModel::view, [&](ViewSettings& v) { v.layout_mode = mode; });
}

bool Config::set_view_scale(int percent) {
    return edit_group(&ConfigModel::view, [&](ViewSettings& v) { v.view_scale = percent; });
}

bool Config::set_bg_alpha(int alpha) {
    return edit_group(&ConfigModel::view, [&](ViewSettings& v) { v.bg_alpha = alpha; });
}

bool Config::set_volume(int volume) {
    return edit_group(&ConfigModel::view, [&](ViewSettings& v) { v.volume = volume; });
}

bool Config::set_settings_pos(int x, int y) {
    // The whole placement group is written back, so the members this lambda leaves alone are
    // written again with the values the model holds.
    return edit_group(&ConfigModel::placement, [&](WindowPlacement& p) {
        p.settings_pos = std::array<int, 2>{x, y};
    });
}

// This flag shares its group with the magnifier flag, so setting either one writes the other again
// with its present value.
bool Config::set_optimizer_start_enabled(bool enabled) {
    return edit_group(&ConfigModel::tools, [&](ToolStartSettings& t) {
        t.optimizer_start_enabled = enabled;
    });
}

bool Config::set_magnifier_start_enabled(bool enabled) {
    return edit_group(&ConfigModel::tools, [&](ToolStartSettings& t) {
        t.magnifier_start_enabled = enabled;
    });
}

}  // namespace velmora
