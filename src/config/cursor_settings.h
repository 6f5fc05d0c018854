#pragma once

#include "config/json.h"

#include <array>

namespace velmora {

// The cursor highlight.
struct CursorSettings {
    bool enabled = false;
    int size = 0;
    int thickness = 0;
    int alpha = 0;
    std::array<int, 4> color{};  // R, G, B, A, each 0-255
    bool use_image_cursor = false;

    // from_json(Json::object()) gives the defaults.
    static CursorSettings from_json(const Json& cfg);
    void write_into(Json& cfg) const;

    bool operator==(const CursorSettings&) const = default;
};

}  // namespace velmora
