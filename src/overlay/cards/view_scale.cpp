/*
 * Scales stored view sizes and computes pulse values. Sizes are read from the configuration at
 * each call, so a changed setting counts from the next one.
 */
#include "overlay/cards/view_scale.h"

#include <algorithm>
#include <cmath>

#include "config/config_owner.h"

namespace velmora {

double view_scale_factor() {
    return std::clamp(config().model().view.view_scale / 100.0, 0.5, 2.0);
}

int vget(const QString& key, double default_value) {
    const ViewSettings& view = config().model().view;
    double size = default_value;
    if (key == QLatin1String("view_tile"))
        size = view.tile;
    else if (key == QLatin1String("view_time_font"))
        size = view.time_font;
    return round_half_even(size * view_scale_factor());
}

int pulse_wave(qint64 elapsed_ms, qint64 period_ms, int alpha_min, int alpha_max) {
    if (period_ms <= 0) return alpha_max;
    const double half = period_ms / 2.0;
    qint64 pos = elapsed_ms % period_ms;
    if (pos < 0) pos += period_ms;
    // Rises in the first half and falls in the second: with a period of 1000, both 250 and 750
    // give 0.5.
    const double t = pos < half ? pos / half : 1.0 - (pos - half) / half;
    return round_half_even(alpha_min + (alpha_max - alpha_min) * t);
}

}  // namespace velmora
