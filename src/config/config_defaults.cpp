#include "config/config_defaults.h"

namespace velmora {

Json DEFAULT_CFG() {
    Json c = Json::object();
    c["bg_alpha"] = 120;
    c["lock_pos"] = false;
    c["pos"] = Json::array({300, 200});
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

Json default_fixed_record_fields() {
    Json r = Json::object();
    r["show"] = true;
    r["name"] = "NPC 버프";
    r["icon"] = "npc.png";
    r["duration"] = 1800;
    r["alert_sec"] = 10;
    r["sound"] = "";
    r["vol"] = 100;
    r["repeat"] = false;
    return r;
}

}  // namespace velmora
