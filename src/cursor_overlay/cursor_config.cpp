#include "cursor_overlay/cursor_config.h"

#include "config/config.h"
#include "config/config_access.h"
#include "cursor_overlay/cursor_highlight_overlay.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// A whole number from a stored number of any size, without overflowing int.
int config_int(const char* key, int fallback) {
    const double v = cfg_number(QString::fromLatin1(key), fallback);
    return static_cast<int>(std::lround(std::clamp(v, -1.0e6, 1.0e6)));
}

}  // namespace

QColor cursor_config_color() {
    const QColor fallback(120, 255, 80, 235);
    const auto it = CFG.find("cursor_highlight_color");
    if (it == CFG.end() || !it->is_array() || it->size() < 4) return fallback;
    int channels[4] = {};
    for (int i = 0; i < 4; ++i) {
        const Json& v = (*it)[static_cast<size_t>(i)];
        if (!v.is_number()) return fallback;
        const double d = v.get<double>();
        if (!std::isfinite(d)) return fallback;
        channels[i] = static_cast<int>(std::lround(std::clamp(d, 0.0, 255.0)));
    }
    return QColor(channels[0], channels[1], channels[2], channels[3]);
}

void apply_cursor_config(CursorHighlightOverlay& layer) {
    layer.set_enabled(cfg_bool(QStringLiteral("cursor_highlight_enabled"), false));
    layer.set_style(config_int("cursor_highlight_size", 56),
                    config_int("cursor_highlight_thickness", 4), cursor_config_color(),
                    config_int("cursor_highlight_alpha", 50),
                    cfg_bool(QStringLiteral("cursor_highlight_use_image_cursor"), false));
}

void store_cursor_snapshot(const QVariantMap& snapshot) {
    const QColor color = snapshot.value(QStringLiteral("color")).value<QColor>().toRgb();
    CFG["cursor_highlight_enabled"] = snapshot.value(QStringLiteral("enabled")).toBool();
    CFG["cursor_highlight_size"] = snapshot.value(QStringLiteral("size")).toInt();
    CFG["cursor_highlight_thickness"] = snapshot.value(QStringLiteral("thickness")).toInt();
    CFG["cursor_highlight_alpha"] = snapshot.value(QStringLiteral("alpha")).toInt();
    CFG["cursor_highlight_color"] =
        Json::array({color.red(), color.green(), color.blue(), color.alpha()});
    CFG["cursor_highlight_use_image_cursor"] =
        snapshot.value(QStringLiteral("use_image_cursor")).toBool();
}

}  // namespace velmora
