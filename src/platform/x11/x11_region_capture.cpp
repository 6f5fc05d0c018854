#include "platform/x11/x11_region_capture.h"

#include "platform/x11/x11_image_pixels.h"

// X headers last: they define macros (None, Bool, Status) that Qt headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace velmora::platform::x11 {

namespace {
constexpr int MAX_SIDE = 16384;
}  // namespace

X11RegionCapture::X11RegionCapture(_XDisplay* display)
    : display_(display), shm_(display), use_shm_(shm_.available()) {}

bool X11RegionCapture::learn(unsigned long window) {
    known_.reset();
    XWindowAttributes a;
    if (!display_ || !window || !XGetWindowAttributes(display_, window, &a)) return false;
    if (a.map_state != IsViewable || a.width <= 0 || a.height <= 0 || a.width > MAX_SIDE || a.height > MAX_SIDE)
        return false;
    int sx = 0, sy = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(display_, window, a.root, 0, 0, &sx, &sy, &child)) return false;
    const QRect screen_in_window = QRect(0, 0, WidthOfScreen(a.screen), HeightOfScreen(a.screen)).translated(-sx, -sy);
    known_ = Window{window, a.visual, a.depth, QRect(0, 0, a.width, a.height) & screen_in_window};
    return true;
}

std::optional<QImage> X11RegionCapture::capture(unsigned long window, const QRect& region) {
    if (!window || region.isEmpty()) return std::nullopt;
    // Steady state: the window as we knew it, the region wholly readable. A
    // window moved, resized, unmapped or gone since fails the read, and then
    // we look again.
    if (known_ && known_->id == window && known_->readable.contains(region)) {
        if (auto frame = read(region)) return frame;
    }
    if (!learn(window)) return std::nullopt;
    const QRect part = region & known_->readable;
    if (part.isEmpty()) return std::nullopt;
    return read(part);
}

std::optional<QImage> X11RegionCapture::read(const QRect& part) {
    XImage* image = use_shm_ ? shm_.read(known_->id, known_->visual, known_->depth, part.x(), part.y(),
                                         part.width(), part.height())
                             : nullptr;
    const bool shm = image != nullptr;
    if (!image) {
        image = XGetImage(display_, known_->id, part.x(), part.y(), unsigned(part.width()), unsigned(part.height()),
                          AllPlanes, ZPixmap);
        // The server reads the window but not into our segment (a server
        // that cannot reach our memory): stop asking twice.
        if (image && use_shm_) use_shm_ = false;
    }
    if (!image) return std::nullopt;
    std::optional<QImage> out;
    QImage& target = buffer(part.size());
    if (copy_xrgb32(image, target)) out = target;
    if (shm)
        X11ShmImage::release(image);
    else
        XDestroyImage(image);
    return out;
}

QImage& X11RegionCapture::buffer(const QSize& size) {
    for (QImage& b : buffers_)
        if (b.size() == size && b.isDetached()) return b;
    for (QImage& b : buffers_)
        if (b.isNull() || b.isDetached()) return b = QImage(size, QImage::Format_RGB32);
    return buffers_[0] = QImage(size, QImage::Format_RGB32);
}

}  // namespace velmora::platform::x11
