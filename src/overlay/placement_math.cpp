#include "overlay/placement_math.h"

#include <QPoint>

#include <algorithm>
#include <cmath>

namespace velmora {

std::optional<OverlayRatio> overlay_center_ratio(double x, double y, int w, int h,
                                                 const QRectF& area) {
    if (area.width() <= 0 || area.height() <= 0) return std::nullopt;
    const double cx = x + std::max(1, w) / 2.0;
    const double cy = y + std::max(1, h) / 2.0;
    const double rx = std::clamp((cx - area.x()) / area.width(), 0.0, 1.0);
    const double ry = std::clamp((cy - area.y()) / area.height(), 0.0, 1.0);
    return OverlayRatio{round_to(rx, 6), round_to(ry, 6)};
}

QPoint clamp_overlay_pos(double x, double y, int w, int h, const QRectF& area) {
    const double min_x = area.x();
    const double max_x = std::max(min_x, area.x() + area.width() - std::max(1, w));
    const double min_y = area.y();
    const double max_y = std::max(min_y, area.y() + area.height() - std::max(1, h));
    return QPoint(round_half_even(std::clamp(x, min_x, max_x)),
                  round_half_even(std::clamp(y, min_y, max_y)));
}

QPointF overlay_pos_for_ratio(const OverlayRatio& ratio, int w, int h, const QRectF& area) {
    const double rx = std::clamp(ratio.rx, 0.0, 1.0);
    const double ry = std::clamp(ratio.ry, 0.0, 1.0);
    return QPointF(area.x() + area.width() * rx - std::max(1, w) / 2.0,
                   area.y() + area.height() * ry - std::max(1, h) / 2.0);
}

}  // namespace velmora
