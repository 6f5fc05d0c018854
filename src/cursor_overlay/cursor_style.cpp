#include "cursor_overlay/cursor_style.h"

#include <algorithm>

namespace velmora {

void apply_cursor_style(CursorStyle& style, std::optional<int> size, std::optional<int> thickness,
                        std::optional<QColor> color, std::optional<int> alpha,
                        std::optional<bool> use_image_cursor) {
    if (size) style.ring_size = std::clamp(*size, CURSOR_SIZE_MIN, CURSOR_SIZE_MAX);
    if (thickness)
        style.pen_width = std::clamp(*thickness, CURSOR_THICKNESS_MIN, CURSOR_THICKNESS_MAX);
    if (color && color->isValid()) style.color = color->toRgb();
    if (alpha) style.fill_alpha = std::clamp(*alpha, 0, 255);
    if (use_image_cursor) style.use_image_cursor = *use_image_cursor;
}

}  // namespace velmora
