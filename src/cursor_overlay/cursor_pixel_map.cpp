#include "cursor_overlay/cursor_pixel_map.h"

#include <algorithm>

namespace velmora {

// clang-format off
const std::array<const char*, CURSOR_IMAGE_HEIGHT> CURSOR_PIXEL_MAP = {
    "#........................",
    "##.......................",
    "#f#......................",
    "#ff#.....................",
    "#fff#....................",
    "#ffff#...................",
    "#fffff#..................",
    "#ffffff#.................",
    "#fffffff#................",
    "#ffffffff#...............",
    "#fffffffff#..............",
    "#ffffffffff#.............",
    "#fffffffffff#............",
    "#ffffffffffff#...........",
    "#fffffffffffff#..........",
    "#ffffffffffffff#.........",
    "#fffffffffffffff#........",
    "#ffffffffffffffff#.......",
    "#fffffffffffffffff#......",
    "#ffffffffffffffffff#.....",
    "#fffffffffffffffffff#....",
    "#ffffffffffffffffffff#...",
    "#fffffffffffffffffffff#..",
    "#ffffffffffffffffffffff#.",
    "#fffffffff###############",
    "#ffffffff#...............",
    "#fffffff#................",
    "#ffffff#.................",
    "#fffff#..................",
    "#ffff#...................",
    "#fff#....................",
    "#ff#.....................",
    "#f#......................",
    "##.......................",
    "#........................",
};
// clang-format on

namespace {

char cell(int x, int y) {
    if (x < 0 || y < 0 || x >= CURSOR_IMAGE_WIDTH || y >= CURSOR_IMAGE_HEIGHT) return '.';
    return CURSOR_PIXEL_MAP[static_cast<size_t>(y)][x];
}

bool touches_outline(int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if ((dx || dy) && cell(x + dx, y + dy) == '#') return true;
    return false;
}

int channel(int value, double brightness) {
    return std::clamp(static_cast<int>(value * brightness), 0, 255);
}

}  // namespace

double cursor_body_brightness(int x, int y) {
    const double t = (x + y) / 58.0;
    double b = 1.22 - 0.42 * t;
    if (x <= 2) b += 0.16;
    if (y >= 2 && x <= 1) b += 0.10;
    // The far 38 % of the arrow (62 % of width and height, rounded down).
    const int far_x = CURSOR_IMAGE_WIDTH * 62 / 100;
    const int far_y = CURSOR_IMAGE_HEIGHT * 62 / 100;
    if (x >= far_x || y >= far_y) b -= 0.08;
    return std::clamp(b, 0.58, 1.38);
}

QImage make_tinted_cursor_image(const QColor& color) {
    QImage image(CURSOR_IMAGE_WIDTH, CURSOR_IMAGE_HEIGHT, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QColor body = color.toRgb();
    for (int y = 0; y < CURSOR_IMAGE_HEIGHT; ++y) {
        for (int x = 0; x < CURSOR_IMAGE_WIDTH; ++x) {
            const char c = cell(x, y);
            if (c == '#' || (c == '.' && touches_outline(x, y))) {
                image.setPixel(x, y, qRgba(0, 0, 0, 255));
            } else if (c == 'f') {
                const double b = cursor_body_brightness(x, y);
                int r = channel(body.red(), b);
                int g = channel(body.green(), b);
                int bl = channel(body.blue(), b);
                if (x == 1 && y >= 2) {  // the near-white stripe along the inner left edge
                    r = std::max(r, 245);
                    g = std::max(g, 245);
                    bl = std::max(bl, 245);
                }
                image.setPixel(x, y, qRgba(r, g, bl, 255));
            }
        }
    }
    return image;
}

}  // namespace velmora
