#include "config/settings_groups.h"

#include "config/config_defaults.h"
#include "config/stored_fields.h"

namespace velmora {

namespace {

bool dflag(const char* key) { return default_cfg_value(key).get<bool>(); }

// Keys the defaults table does not hold.
constexpr double TILE_DEFAULT = 74;
constexpr double TIME_FONT_DEFAULT = 10;
constexpr int END_SOUND_VOL_DEFAULT = 100;
constexpr bool MAGNIFIER_START_DEFAULT = true;

}  // namespace

ViewSettings ViewSettings::from_json(const Json& cfg) {
    ViewSettings v;
    v.bg_alpha = stored_int(cfg, "bg_alpha", default_cfg_int("bg_alpha"));
    v.layout_mode = stored_text(cfg, "layout_mode", default_cfg_text("layout_mode"));
    v.volume = stored_int(cfg, "volume", default_cfg_int("volume"));
    v.view_scale = stored_int(cfg, "view_scale", default_cfg_int("view_scale"));
    v.overlay_view_visible = stored_flag(cfg, "overlay_view_visible", dflag("overlay_view_visible"));
    v.show_stopwatch = stored_flag(cfg, "view_show_stopwatch", dflag("view_show_stopwatch"));
    v.show_fixed = stored_flag(cfg, "view_show_fixed", dflag("view_show_fixed"));
    v.show_dynamic = stored_flag(cfg, "view_show_dynamic", dflag("view_show_dynamic"));
    v.tile = stored_real(cfg, "view_tile", TILE_DEFAULT);
    v.time_font = stored_real(cfg, "view_time_font", TIME_FONT_DEFAULT);
    return v;
}

void ViewSettings::write_into(Json& cfg) const {
    write_int(cfg, "bg_alpha", bg_alpha, default_cfg_int("bg_alpha"));
    write_text(cfg, "layout_mode", layout_mode, default_cfg_text("layout_mode"));
    write_int(cfg, "volume", volume, default_cfg_int("volume"));
    write_int(cfg, "view_scale", view_scale, default_cfg_int("view_scale"));
    write_flag(cfg, "overlay_view_visible", overlay_view_visible, dflag("overlay_view_visible"));
    write_flag(cfg, "view_show_stopwatch", show_stopwatch, dflag("view_show_stopwatch"));
    write_flag(cfg, "view_show_fixed", show_fixed, dflag("view_show_fixed"));
    write_flag(cfg, "view_show_dynamic", show_dynamic, dflag("view_show_dynamic"));
    write_real(cfg, "view_tile", tile, TILE_DEFAULT);
    write_real(cfg, "view_time_font", time_font, TIME_FONT_DEFAULT);
}

HotkeySettings HotkeySettings::from_json(const Json& cfg) {
    HotkeySettings h;
    h.hotkeys_enabled = stored_flag(cfg, "hotkeys_enabled", dflag("hotkeys_enabled"));
    h.toggle_key = stored_text(cfg, "hotkeys_toggle_key", default_cfg_text("hotkeys_toggle_key"));
    h.global_paused = stored_flag(cfg, "global_paused", dflag("global_paused"));
    h.auto_status_pause_enabled =
        stored_flag(cfg, "auto_status_pause_enabled", dflag("auto_status_pause_enabled"));
    h.chat_mode_enabled = stored_flag(cfg, "chat_mode_enabled", dflag("chat_mode_enabled"));
    return h;
}

void HotkeySettings::write_into(Json& cfg) const {
    write_flag(cfg, "hotkeys_enabled", hotkeys_enabled, dflag("hotkeys_enabled"));
    write_text(cfg, "hotkeys_toggle_key", toggle_key, default_cfg_text("hotkeys_toggle_key"));
    write_flag(cfg, "global_paused", global_paused, dflag("global_paused"));
    write_flag(cfg, "auto_status_pause_enabled", auto_status_pause_enabled,
               dflag("auto_status_pause_enabled"));
    write_flag(cfg, "chat_mode_enabled", chat_mode_enabled, dflag("chat_mode_enabled"));
}

EndSounds EndSounds::from_json(const Json& cfg) {
    EndSounds e;
    e.fixed_sound = stored_text(cfg, "fixed_end_sound", {});
    e.fixed_vol = stored_int(cfg, "fixed_end_sound_vol", END_SOUND_VOL_DEFAULT);
    e.dynamic_sound = stored_text(cfg, "dynamic_end_sound", {});
    e.dynamic_vol = stored_int(cfg, "dynamic_end_sound_vol", END_SOUND_VOL_DEFAULT);
    return e;
}

void EndSounds::write_into(Json& cfg) const {
    write_text(cfg, "fixed_end_sound", fixed_sound, {});
    write_int(cfg, "fixed_end_sound_vol", fixed_vol, END_SOUND_VOL_DEFAULT);
    write_text(cfg, "dynamic_end_sound", dynamic_sound, {});
    write_int(cfg, "dynamic_end_sound_vol", dynamic_vol, END_SOUND_VOL_DEFAULT);
}

ToolStartSettings ToolStartSettings::from_json(const Json& cfg) {
    ToolStartSettings t;
    t.optimizer_start_enabled =
        stored_flag(cfg, "optimizer_start_enabled", dflag("optimizer_start_enabled"));
    t.magnifier_start_enabled =
        stored_flag(cfg, "magnifier_start_enabled", MAGNIFIER_START_DEFAULT);
    return t;
}

void ToolStartSettings::write_into(Json& cfg) const {
    write_flag(cfg, "optimizer_start_enabled", optimizer_start_enabled,
               dflag("optimizer_start_enabled"));
    write_flag(cfg, "magnifier_start_enabled", magnifier_start_enabled, MAGNIFIER_START_DEFAULT);
}

}  // namespace velmora
