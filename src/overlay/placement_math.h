#pragma once

#include "base/rounding.h"

#include <QRectF>

#include <optional>

namespace velmora {

struct OverlayRatio {
    double rx = 0.0;
    double ry = 0.0;
};

// Centre of a window (x, y, w, h) relative to an available area, each clamped
// to 0..1 and rounded to 6 decimals; none for an empty area.
std::optional<OverlayRatio> overlay_center_ratio(double x, double y, int w, int h,
                                                 const QRectF& area);

// A top-left position that keeps the whole window inside the area; a window
// larger than the area is pinned to its left/top edge.
QPoint clamp_overlay_pos(double x, double y, int w, int h, const QRectF& area);

// Top-left corner that puts the window's centre at the ratio of the area.
QPointF overlay_pos_for_ratio(const OverlayRatio& ratio, int w, int h, const QRectF& area);

}  // namespace velmora
