#include "platform/x11/x11_window_capture.h"

#include "platform/x11/x11_image_pixels.h"

#include <QRect>

// X headers last: they define macros (None, Bool, Status) that Qt headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace velmora::platform::x11 {

namespace {
// Larger than any real screen: a corrupt geometry must not allocate gigabytes.
constexpr int MAX_SIDE = 16384;
}  // namespace

X11WindowCapture::X11WindowCapture(_XDisplay* display) : display_(display), shm_(display) {}

std::optional<QImage> X11WindowCapture::capture(unsigned long window) {
    XWindowAttributes a;
    if (!display_ || !window || !XGetWindowAttributes(display_, window, &a)) return std::nullopt;
    if (a.map_state != IsViewable || a.width <= 0 || a.height <= 0 || a.width > MAX_SIDE ||
        a.height > MAX_SIDE)
        return std::nullopt;
    int sx = 0, sy = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display_, window, a.root, 0, 0, &sx, &sy, &child))
        return std::nullopt;
    // Only the on-screen part can be read; the server refuses the rest.
    const QRect on_screen = QRect(sx, sy, a.width, a.height) &
                            QRect(0, 0, WidthOfScreen(a.screen), HeightOfScreen(a.screen));
    if (on_screen.isEmpty()) return std::nullopt;
    const QRect part = on_screen.translated(-sx, -sy);

    XImage* image = shm_.read(window, a.visual, a.depth, part.x(), part.y(), part.width(), part.height());
    const bool shm = image != nullptr;
    if (!image)
        image = XGetImage(display_, window, part.x(), part.y(), unsigned(part.width()),
                          unsigned(part.height()), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;

    std::optional<QImage> out;
    if (is_xrgb32(image)) {
        // A whole client area is megabytes: taking fresh pages for it every
        // capture costs more than the copy. The last buffer is written again
        // once no caller holds it any more.
        if (buffer_.size() != QSize(a.width, a.height) || !buffer_.isDetached())
            buffer_ = QImage(a.width, a.height, QImage::Format_RGB32);
        if (part.size() != buffer_.size()) buffer_.fill(0xff000000u);
        copy_xrgb32(image, buffer_, part.topLeft());
        out = buffer_;
    }
    if (shm)
        X11ShmImage::release(image);
    else
        XDestroyImage(image);
    return out;
}

}  // namespace velmora::platform::x11
