#include "cursor_overlay/cursor_preview.h"

#include "base/rounding.h"
#include "cursor_overlay/cursor_painter.h"
#include "cursor_overlay/cursor_pixel_map.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace velmora {

CursorPreview::CursorPreview(QWidget* parent) : QWidget(parent) {
    setFixedSize(120, 120);
    setStyleSheet(QStringLiteral("background:#1e1e1e; border:1px solid #444;"));
}

void CursorPreview::set_style(std::optional<int> size, std::optional<int> thickness,
                              std::optional<QColor> color, std::optional<int> alpha,
                              std::optional<bool> use_image_cursor) {
    apply_cursor_style(style_, size, thickness, color, alpha, use_image_cursor);
    update();
}

QRect CursorPreview::ring_box() const {
    const int largest = std::max(24, std::min(width(), height()) - 24);
    const double ratio = (std::clamp(style_.ring_size, 20, 120) - 20) / 100.0;
    const int d = round_half_even(24 + (largest - 24) * ratio);
    return QRect(floor_div(width() - d, 2), floor_div(height() - d, 2), d, d);
}

void CursorPreview::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    // A plain widget paints its style sheet's background and border only when asked.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    if (style_.use_image_cursor) {
        paint_cursor_arrow(painter,
                           QPoint(floor_div(width() - CURSOR_IMAGE_WIDTH, 2),
                                  floor_div(height() - CURSOR_IMAGE_HEIGHT, 2)),
                           style_);
    } else {
        paint_cursor_ring(painter, ring_box(), style_);
    }
}

}  // namespace velmora
