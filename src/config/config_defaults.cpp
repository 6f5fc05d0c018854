/*
 * Builds the default configuration document and looks up single defaults in it. DEFAULT_CFG()
 * assembles a new object, which its caller may change freely, while the lookups share one constant
 * copy. The click-timer defaults are taken from a default-constructed ClickTimer, so they are
 * changed in that type and not here.
 */
#include "config/config_defaults.h"

#include "config/timer_records.h"

namespace velmora {

Json DEFAULT_CFG() {
    Json c = Json::object();
    c["bg_alpha"] = 120;
    c["lock_pos"] = false;
    c["pos"] = Json::array({300, 200});
    // These keys exist with a null value, so a null from default_cfg_value() does not by itself
    // mean that the key is unknown.
    c["pos_anchor_ratio"] = nullptr;
    c["pos_screen"] = nullptr;
    c["settings_pos"] = nullptr;
    c["warn_pct"] = 30;
    c["danger_pct"] = 10;
    c["layout_mode"] = "vertical";
    c["volume"] = 100;
    c["fixed_sound_repeat"] = false;
    c["dynamic_sound_repeat"] = false;
    c["view_scale"] = 100;
    c["overlay_view_visible"] = true;
    c["view_show_stopwatch"] = true;
    c["view_show_fixed"] = true;
    c["view_show_dynamic"] = true;
    c["fixed_buffs"] = Json::array();
    Json legacy = Json::object();
    legacy["name"] = "NPC 버프";
    legacy["icon"] = "npc.png";
    legacy["duration"] = 1800;
    legacy["alert_sec"] = 10;
    legacy["sound"] = "";
    c["fixed_buff"] = legacy;
    c["dynamic_buffs"] = Json::object();
    c["hotkeys_enabled"] = true;
    c["hotkeys_toggle_key"] = "Pause";
    c["global_paused"] = false;
    c["auto_status_pause_enabled"] = true;
    c["chat_mode_enabled"] = true;
    c["cursor_highlight_enabled"] = false;
    c["cursor_highlight_size"] = 56;
    c["cursor_highlight_thickness"] = 4;
    c["cursor_highlight_alpha"] = 50;
    c["cursor_highlight_color"] = Json::array({120, 255, 80, 235});
    c["update_base_url"] = DEFAULT_UPDATE_BASE_URL;
    c["update_base_urls"] = Json::array({DEFAULT_UPDATE_BASE_URL,
                                         "http://update.velmora-app.net/update/",
                                         "http://mirror.velmora-app.org/update/"});
    c["update_skip_version"] = "";
    c["update_postpone_version"] = "";
    c["update_postpone_until"] = 0;
    c["optimizer_start_enabled"] = false;
    return c;
}

const Json& default_cfg_value(const char* key) {
    // Both statics are built on the first call and last until the process ends, so the returned
    // reference stays good either way: "volume" gives the stored 100, an unknown key gives none.
    static const Json defaults = DEFAULT_CFG();
    static const Json none;
    const auto it = defaults.find(key);
    return it == defaults.end() ? none : *it;
}

// The key must name a number in DEFAULT_CFG(): an unknown key reaches get<int>() as null, not as
// 0.
int default_cfg_int(const char* key) { return default_cfg_value(key).get<int>(); }

QString default_cfg_text(const char* key) { return qs(default_cfg_value(key).get<std::string>()); }

Json default_fixed_record_fields() {
    const ClickTimer d;
    Json r = Json::object();
    r["show"] = d.show;
    r["name"] = ss(d.name);
    r["icon"] = ss(d.icon);
    r["duration"] = d.duration;
    r["alert_sec"] = d.alert_sec;
    r["sound"] = ss(d.sound);
    r["vol"] = d.vol;
    r["repeat"] = d.repeat;
    return r;
}

}  // namespace velmora
