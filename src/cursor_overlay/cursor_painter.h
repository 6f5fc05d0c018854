#pragma once

#include "cursor_overlay/cursor_style.h"

#include <QPoint>
#include <QRect>

class QPainter;

namespace velmora {

// The ring inside `box`: a white under-stroke, the coloured stroke and a
// translucent fill; the layer's box is centred on the pointer, the preview's
// fills its square.
void paint_cursor_ring(QPainter& painter, const QRect& box, const CursorStyle& style);
// The tinted arrow with its top-left pixel at `top_left`, unscaled.
void paint_cursor_arrow(QPainter& painter, const QPoint& top_left, const CursorStyle& style);

}  // namespace velmora
