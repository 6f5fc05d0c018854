#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

namespace velmora {

// A physical pixel on a screen whose logical geometry starts at `origin` and
// whose device pixel ratio is `ratio` (1 when not positive), in Qt's logical
// coordinates; the quotients round to the nearest integer, halves to even.
QPoint map_screen_px(int x, int y, const QPoint& origin, double ratio);

// The same for the Qt screen at the point (the primary one when none); the
// point unchanged when there is no screen at all.
QPoint screen_px_to_qt_pos(int x, int y);

// A physical rectangle (left, top, right, bottom) in logical coordinates; both
// corners are mapped; nothing when it has no area.
std::optional<QRect> screen_rect_to_qt_rect(int left, int top, int right, int bottom);

}  // namespace velmora
