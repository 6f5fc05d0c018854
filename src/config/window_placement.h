#pragma once

#include "config/json.h"

#include <array>
#include <optional>

namespace velmora {

// Where the view window and the settings window were last put.
struct WindowPlacement {
    std::array<int, 2> pos{};                            // view window top-left
    std::optional<std::array<double, 2>> anchor_ratio;   // view centre on its screen, 0-1
    std::optional<std::array<double, 5>> screen;         // x, y, width, height, pixel ratio
    std::optional<std::array<int, 2>> settings_pos;      // settings window top-left

    // from_json(Json::object()) gives the defaults.
    static WindowPlacement from_json(const Json& cfg);
    void write_into(Json& cfg) const;

    bool operator==(const WindowPlacement&) const = default;
};

}  // namespace velmora
