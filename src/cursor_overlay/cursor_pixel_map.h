#pragma once

#include <QColor>
#include <QImage>

#include <array>

namespace velmora {

inline constexpr int CURSOR_IMAGE_WIDTH = 25;
inline constexpr int CURSOR_IMAGE_HEIGHT = 35;

// The arrow, one string per row from the top: '#' outline, 'f' body, '.' empty.
extern const std::array<const char*, CURSOR_IMAGE_HEIGHT> CURSOR_PIXEL_MAP;

// The brightness factor of the body cell (x, y): lighter towards the tip and
// the left edge, a little darker towards the far side.
double cursor_body_brightness(int x, int y);

// The arrow in `color` (its alpha ignored) with a black outline and halo,
// 25 x 35 pixels, ARGB32 premultiplied.
QImage make_tinted_cursor_image(const QColor& color);

}  // namespace velmora
