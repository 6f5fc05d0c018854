#pragma once

#include <QColor>

#include <optional>

namespace velmora {

// How the highlight looks; the layer, its preview and the dialog share it.
struct CursorStyle {
    int ring_size = 56;
    int pen_width = 4;
    QColor color = QColor(120, 255, 80, 255);
    int fill_alpha = 90;
    bool use_image_cursor = false;
};

// Bounds that keep a hand-edited value from drawing something absurd (a ring
// larger than any game window, a negative pen); the dialog's own ranges are
// narrower, and a larger stored size is kept until the dialog changes it.
inline constexpr int CURSOR_SIZE_MIN = 1;
inline constexpr int CURSOR_SIZE_MAX = 400;
inline constexpr int CURSOR_THICKNESS_MIN = 1;
inline constexpr int CURSOR_THICKNESS_MAX = 40;

// Replaces the given fields (each optional) and brings them into bounds; an
// invalid colour is ignored.
void apply_cursor_style(CursorStyle& style, std::optional<int> size, std::optional<int> thickness,
                        std::optional<QColor> color, std::optional<int> alpha,
                        std::optional<bool> use_image_cursor);

}  // namespace velmora
