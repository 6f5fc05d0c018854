#include "cursor_overlay/screen_mapping.h"

#include "base/rounding.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>

namespace velmora {

QPoint map_screen_px(int x, int y, const QPoint& origin, double ratio) {
    const double r = ratio > 0 ? ratio : 1.0;
    return {origin.x() + round_half_even((x - origin.x()) / r),
            origin.y() + round_half_even((y - origin.y()) / r)};
}

QPoint screen_px_to_qt_pos(int x, int y) {
    QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return {x, y};
    return map_screen_px(x, y, screen->geometry().topLeft(), screen->devicePixelRatio());
}

std::optional<QRect> screen_rect_to_qt_rect(int left, int top, int right, int bottom) {
    const QPoint a = screen_px_to_qt_pos(left, top);
    const QPoint b = screen_px_to_qt_pos(right, bottom);
    const int width = std::abs(b.x() - a.x());
    const int height = std::abs(b.y() - a.y());
    if (width <= 0 || height <= 0) return std::nullopt;
    return QRect(std::min(a.x(), b.x()), std::min(a.y(), b.y()), width, height);
}

}  // namespace velmora
