#include "config/window_placement.h"

#include "config/config_defaults.h"

#include <cmath>

namespace velmora {

namespace {

// The first N entries of a list, when they are finite numbers; anything else
// reads as nothing. Entries after them are ignored (and kept when unchanged).
template <typename T, size_t N>
std::optional<std::array<T, N>> read_list(const Json& cfg, const char* key) {
    const auto it = cfg.find(key);
    if (it == cfg.end() || !it->is_array() || it->size() < N) return std::nullopt;
    std::array<T, N> out{};
    for (size_t i = 0; i < N; ++i) {
        const Json& v = (*it)[i];
        if (!v.is_number()) return std::nullopt;
        const double d = v.get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        if constexpr (std::is_integral_v<T>) {
            if (std::fabs(d) > 1e9) return std::nullopt;
            out[i] = static_cast<T>(std::trunc(d));
        } else {
            out[i] = d;
        }
    }
    return out;
}

template <typename T, size_t N>
void write_list(Json& cfg, const char* key, const std::optional<std::array<T, N>>& value,
                const std::optional<std::array<T, N>>& stored) {
    if (value == stored) return;
    if (!value) {
        cfg[key] = nullptr;
        return;
    }
    Json list = Json::array();
    for (const T& v : *value) list.push_back(v);
    cfg[key] = std::move(list);
}

// The screen: its area in whole pixels, then the pixel ratio, the way the
// view window has always stored it.
void write_screen(Json& cfg, const std::optional<std::array<double, 5>>& value) {
    if (value == read_list<double, 5>(cfg, "pos_screen")) return;
    if (!value) {
        cfg["pos_screen"] = nullptr;
        return;
    }
    Json list = Json::array();
    for (size_t i = 0; i < 4; ++i) list.push_back(std::llround((*value)[i]));
    list.push_back((*value)[4]);
    cfg["pos_screen"] = std::move(list);
}

std::array<int, 2> default_pos() {
    return *read_list<int, 2>(DEFAULT_CFG(), "pos");
}

std::array<int, 2> stored_pos(const Json& cfg) {
    return read_list<int, 2>(cfg, "pos").value_or(default_pos());
}

}  // namespace

WindowPlacement WindowPlacement::from_json(const Json& cfg) {
    WindowPlacement p;
    p.pos = stored_pos(cfg);
    p.anchor_ratio = read_list<double, 2>(cfg, "pos_anchor_ratio");
    p.screen = read_list<double, 5>(cfg, "pos_screen");
    p.settings_pos = read_list<int, 2>(cfg, "settings_pos");
    return p;
}

void WindowPlacement::write_into(Json& cfg) const {
    write_list<int, 2>(cfg, "pos", pos, stored_pos(cfg));
    write_list(cfg, "pos_anchor_ratio", anchor_ratio, read_list<double, 2>(cfg, "pos_anchor_ratio"));
    write_screen(cfg, screen);
    write_list(cfg, "settings_pos", settings_pos, read_list<int, 2>(cfg, "settings_pos"));
}

}  // namespace velmora
