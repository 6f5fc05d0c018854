#include "cursor_overlay/cursor_painter.h"

#include "cursor_overlay/cursor_pixel_map.h"

#include <QPainter>
#include <QPen>

namespace velmora {

void paint_cursor_ring(QPainter& painter, const QRect& box, const CursorStyle& style) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int margin = style.pen_width / 2 + 2;
    const QRect ring = box.adjusted(margin, margin, -margin, -margin);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 255), style.pen_width + 3));
    painter.drawEllipse(ring);
    painter.setPen(QPen(style.color, style.pen_width));
    painter.drawEllipse(ring);
    QColor fill = style.color;
    fill.setAlpha(style.fill_alpha);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(ring.adjusted(4, 4, -4, -4));
    painter.restore();
}

void paint_cursor_arrow(QPainter& painter, const QPoint& top_left, const CursorStyle& style) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(top_left, make_tinted_cursor_image(style.color));
    painter.restore();
}

}  // namespace velmora
