/*
 * Converts the cursor highlight settings between the JSON configuration and CursorSettings. Both
 * directions hand the same default for a field to the shared stored-field helpers, so a default
 * must be changed for reading and writing together. The colour is an array and has its own reader
 * here, which both directions use.
 */
#include "config/cursor_settings.h"

#include "config/config_defaults.h"
#include "config/stored_fields.h"

#include <cmath>
#include <optional>

namespace velmora {

namespace {

constexpr const char* COLOR_KEY = "cursor_highlight_color";
constexpr bool USE_IMAGE_CURSOR_DEFAULT = false;

// Four numbers, each rounded into 0-255; anything else is unreadable.
std::optional<std::array<int, 4>> read_color(const Json& v) {
    // A longer array is accepted; elements after the fourth are ignored.
    if (!v.is_array() || v.size() < 4) return std::nullopt;
    std::array<int, 4> out{};
    for (size_t i = 0; i < 4; ++i) {
        if (!v[i].is_number()) return std::nullopt;
        const double d = v[i].get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        // Clamping comes before rounding, so the result fits an int: 300.7 gives 255, -4 gives 0
        // and 127.5 gives 128.
        out[i] = static_cast<int>(std::lround(std::fmin(std::fmax(d, 0.0), 255.0)));
    }
    return out;
}

std::array<int, 4> stored_color(const Json& cfg) {
    const auto it = cfg.find(COLOR_KEY);
    if (it != cfg.end())
        if (auto c = read_color(*it)) return *c;
    // The default colour must itself be readable by read_color, because the result is dereferenced
    // directly.
    return *read_color(default_cfg_value(COLOR_KEY));
}

}  // namespace

CursorSettings CursorSettings::from_json(const Json& cfg) {
    CursorSettings c;
    c.enabled = stored_flag(cfg, "cursor_highlight_enabled",
                            default_cfg_value("cursor_highlight_enabled").get<bool>());
    c.size = stored_int(cfg, "cursor_highlight_size", default_cfg_int("cursor_highlight_size"));
    c.thickness = stored_int(cfg, "cursor_highlight_thickness", default_cfg_int("cursor_highlight_thickness"));
    c.alpha = stored_int(cfg, "cursor_highlight_alpha", default_cfg_int("cursor_highlight_alpha"));
    c.color = stored_color(cfg);
    c.use_image_cursor =
        stored_flag(cfg, "cursor_highlight_use_image_cursor", USE_IMAGE_CURSOR_DEFAULT);
    return c;
}

void CursorSettings::write_into(Json& cfg) const {
    write_flag(cfg, "cursor_highlight_enabled", enabled,
               default_cfg_value("cursor_highlight_enabled").get<bool>());
    write_int(cfg, "cursor_highlight_size", size, default_cfg_int("cursor_highlight_size"));
    write_int(cfg, "cursor_highlight_thickness", thickness, default_cfg_int("cursor_highlight_thickness"));
    write_int(cfg, "cursor_highlight_alpha", alpha, default_cfg_int("cursor_highlight_alpha"));
    // Compares with what cfg reads as now, so a missing colour is not written while it equals the
    // default, and a stored 300 stays as it is while the colour holds 255.
    if (stored_color(cfg) != color) cfg[COLOR_KEY] = Json::array({color[0], color[1], color[2], color[3]});
    write_flag(cfg, "cursor_highlight_use_image_cursor", use_image_cursor,
               USE_IMAGE_CURSOR_DEFAULT);
}

}  // namespace velmora
