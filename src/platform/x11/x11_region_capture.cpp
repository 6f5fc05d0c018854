#include "platform/x11/x11_region_capture.h"

// X headers last: they define macros (None, Bool, Status) that Qt headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace velmora::platform::x11 {

namespace {
constexpr int MAX_SIDE = 16384;
}  // namespace

std::optional<QImage> capture_window_region(_XDisplay* display, unsigned long window, const QRect& region) {
    XWindowAttributes a;
    if (!display || !window || !XGetWindowAttributes(display, window, &a)) return std::nullopt;
    if (a.map_state != IsViewable || a.width <= 0 || a.height <= 0 || a.width > MAX_SIDE || a.height > MAX_SIDE)
        return std::nullopt;
    int sx = 0, sy = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, a.root, 0, 0, &sx, &sy, &child)) return std::nullopt;
    const QRect screen_in_window =
        QRect(0, 0, WidthOfScreen(a.screen), HeightOfScreen(a.screen)).translated(-sx, -sy);
    const QRect part = region & QRect(0, 0, a.width, a.height) & screen_in_window;
    if (part.isEmpty()) return std::nullopt;

    // A window gone since the checks fails the copy; Qt's connection ignores the error.
    XImage* image = XGetImage(display, window, part.x(), part.y(), unsigned(part.width()), unsigned(part.height()),
                              AllPlanes, ZPixmap);
    if (!image) return std::nullopt;

    std::optional<QImage> out;
    if (image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
        image->blue_mask == 0xff && image->byte_order == LSBFirst) {
        QImage result(part.width(), part.height(), QImage::Format_RGB32);
        for (int y = 0; y < part.height(); ++y) {
            auto* dst = reinterpret_cast<quint32*>(result.scanLine(y));
            const auto* src = reinterpret_cast<const quint32*>(image->data + size_t(y) * image->bytes_per_line);
            for (int x = 0; x < part.width(); ++x) dst[x] = src[x] | 0xff000000u;
        }
        out = std::move(result);
    }
    XDestroyImage(image);
    return out;
}

}  // namespace velmora::platform::x11
