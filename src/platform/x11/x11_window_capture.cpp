#include "platform/x11/x11_window_capture.h"

#include <QRect>

#include <sys/ipc.h>
#include <sys/shm.h>

// X headers last: they define macros (None, Bool, Status) that Qt headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstring>

namespace velmora::platform::x11 {

namespace {
// Larger than any real screen: a corrupt geometry must not allocate gigabytes.
constexpr int MAX_SIDE = 16384;
}  // namespace

struct X11WindowCapture::Segment {
    XShmSegmentInfo info{};
    size_t bytes = 0;
};

X11WindowCapture::X11WindowCapture(_XDisplay* display) : display_(display) {
    shm_available_ = display_ && XShmQueryExtension(display_);
}

// The desktop outlives Qt's connection (it is torn down at exit), so no request
// goes out here: the server lets go of the segment when the connection closes.
X11WindowCapture::~X11WindowCapture() { release_segment(false); }

void X11WindowCapture::release_segment(bool detach_from_server) {
    if (!segment_) return;
    if (detach_from_server) {
        XShmDetach(display_, &segment_->info);
        XSync(display_, False);
    }
    shmdt(segment_->info.shmaddr);
    delete segment_;
    segment_ = nullptr;
}

bool X11WindowCapture::ensure_segment(size_t bytes) {
    if (segment_ && segment_->bytes >= bytes) return true;
    release_segment(true);
    auto* s = new Segment;
    s->bytes = bytes;
    s->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (s->info.shmid < 0) {
        delete s;
        return false;
    }
    s->info.shmaddr = static_cast<char*>(shmat(s->info.shmid, nullptr, 0));
    // Marked for removal at once: the segment goes away with the last detach,
    // even if this process dies.
    shmctl(s->info.shmid, IPC_RMID, nullptr);
    if (s->info.shmaddr == reinterpret_cast<char*>(-1)) {
        delete s;
        return false;
    }
    s->info.readOnly = False;
    if (!XShmAttach(display_, &s->info)) {
        shmdt(s->info.shmaddr);
        delete s;
        return false;
    }
    XSync(display_, False);
    segment_ = s;
    return true;
}

_XImage* X11WindowCapture::grab_shm(unsigned long window, void* visual, int depth, int x, int y,
                                   int w, int h) {
    if (!ensure_segment(size_t(w) * size_t(h) * 4)) return nullptr;
    XImage* image = XShmCreateImage(display_, static_cast<Visual*>(visual), unsigned(depth),
                                    ZPixmap, segment_->info.shmaddr, &segment_->info, unsigned(w),
                                    unsigned(h));
    if (!image) return nullptr;
    if (size_t(image->bytes_per_line) * size_t(h) > segment_->bytes ||
        !XShmGetImage(display_, window, image, x, y, AllPlanes)) {
        image->data = nullptr;  // the segment's memory is not the image's to free
        XDestroyImage(image);
        return nullptr;
    }
    return image;
}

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

    bool shm = false;
    XImage* image = nullptr;
    if (shm_available_) {
        image = grab_shm(window, a.visual, a.depth, part.x(), part.y(), part.width(), part.height());
        shm = image != nullptr;
    }
    if (!image)
        image = XGetImage(display_, window, part.x(), part.y(), unsigned(part.width()),
                          unsigned(part.height()), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;

    std::optional<QImage> out;
    if (image->bits_per_pixel == 32 && image->red_mask == 0xff0000 &&
        image->green_mask == 0xff00 && image->blue_mask == 0xff &&
        image->byte_order == LSBFirst) {
        QImage result(a.width, a.height, QImage::Format_RGB32);
        if (part.size() != result.size()) result.fill(0xff000000u);
        for (int y = 0; y < part.height(); ++y) {
            auto* dst = reinterpret_cast<quint32*>(result.scanLine(part.y() + y)) + part.x();
            const auto* src =
                reinterpret_cast<const quint32*>(image->data + size_t(y) * image->bytes_per_line);
            for (int x = 0; x < part.width(); ++x) dst[x] = src[x] | 0xff000000u;
        }
        out = std::move(result);
    }
    if (shm) image->data = nullptr;
    XDestroyImage(image);
    return out;
}

}  // namespace velmora::platform::x11
