#include "magnifier_settings.h"

#include "config/json_store.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace velmora::magnifier {

namespace {
std::optional<int> int_at(const Json& object, const char* key, int lo, int hi) {
    if (!object.is_object() || !object.contains(key)) return std::nullopt;
    const Json& v = object.at(key);
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) return std::nullopt;
    return int(std::lround(d));
}
}  // namespace

MagnifierSettings load_magnifier_settings(const QString& path) {
    MagnifierSettings s;
    Json root;
    try {
        root = read_json_file(path);
    } catch (const JsonFileError&) {
        return s;
    }
    if (!root.is_object()) return s;
    constexpr int FAR = 100000;
    if (root.contains("area")) {
        const Json& a = root["area"];
        const auto x = int_at(a, "x", 0, FAR), y = int_at(a, "y", 0, FAR);
        const auto w = int_at(a, "w", 1, MagnifierSettings::MAX_AREA_SIDE);
        const auto h = int_at(a, "h", 1, MagnifierSettings::MAX_AREA_SIDE);
        if (x && y && w && h) s.area = QRect(*x, *y, *w, *h);
    }
    if (root.contains("display")) {
        const Json& d = root["display"];
        const auto dx = int_at(d, "dx", -FAR, FAR), dy = int_at(d, "dy", -FAR, FAR);
        if (dx && dy) s.display_offset = QPoint(*dx, *dy);
    }
    if (root.contains("zoom") && root["zoom"].is_number()) {
        const double z = root["zoom"].get<double>();
        if (std::isfinite(z) && z >= MagnifierSettings::MIN_ZOOM && z <= MagnifierSettings::MAX_ZOOM) s.zoom = z;
    }
    return s;
}

bool save_magnifier_settings(const QString& path, const MagnifierSettings& s) {
    Json root = Json::object();
    if (s.area) root["area"] = {{"x", s.area->x()}, {"y", s.area->y()}, {"w", s.area->width()}, {"h", s.area->height()}};
    if (s.display_offset) root["display"] = {{"dx", s.display_offset->x()}, {"dy", s.display_offset->y()}};
    root["zoom"] = s.zoom;
    try {
        write_json_atomic(path, root, false);
        return true;
    } catch (const JsonFileError& e) {
        std::cerr << "hud_magnifier: settings not saved: " << e.what() << std::endl;
        return false;
    }
}

}  // namespace velmora::magnifier
