#pragma once

#include "config/json.h"

#include <QString>

namespace velmora {

// The plain settings of the configuration, one struct per concern. Each reads
// itself from the configuration object (defaults for what is missing or
// unreadable; from_json(Json::object()) gives the defaults) and writes back
// only what changed (stored_fields.h). The defaults live in DEFAULT_CFG and,
// for keys it does not hold, beside the reader.

// How the view window looks.
struct ViewSettings {
    int bg_alpha{};
    QString layout_mode;  // "vertical" or "horizontal"; readers treat others as vertical
    int volume{};
    int view_scale{};  // percent
    bool overlay_view_visible{};
    bool show_stopwatch{};
    bool show_fixed{};
    bool show_dynamic{};
    double tile{};       // never written by the program
    double time_font{};  // never written by the program

    static ViewSettings from_json(const Json& cfg);
    void write_into(Json& cfg) const;

    bool operator==(const ViewSettings&) const = default;
};

// The hotkeys and the pause.
struct HotkeySettings {
    bool hotkeys_enabled{};
    QString toggle_key;  // normalised at load
    bool global_paused{};
    bool auto_status_pause_enabled{};
    bool chat_mode_enabled{};

    static HotkeySettings from_json(const Json& cfg);
    void write_into(Json& cfg) const;

    bool operator==(const HotkeySettings&) const = default;
};

// The end sounds of each timer kind; absent keys stay absent until set.
struct EndSounds {
    QString fixed_sound;
    int fixed_vol{};
    QString dynamic_sound;
    int dynamic_vol{};

    static EndSounds from_json(const Json& cfg);
    void write_into(Json& cfg) const;

    bool operator==(const EndSounds&) const = default;
};

// Helper programs started with the program.
struct ToolStartSettings {
    bool optimizer_start_enabled{};
    bool magnifier_start_enabled{};

    static ToolStartSettings from_json(const Json& cfg);
    void write_into(Json& cfg) const;

    bool operator==(const ToolStartSettings&) const = default;
};

}  // namespace velmora
