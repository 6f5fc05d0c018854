#pragma once

#include "platform/x11/x11_shm_image.h"

#include <QImage>
#include <QRect>

#include <array>
#include <optional>

struct _XDisplay;

namespace velmora::platform::x11 {

// Reads a small part of a window many times a second (the magnifier). What
// the window is like (visual, size, the part on screen) is learnt once and
// asked again only when a read fails or the part was clipped, so a steady
// read is one shared-memory request into a reused frame.
class X11RegionCapture {
  public:
    explicit X11RegionCapture(_XDisplay* display);

    // The part of `region` (window pixels) inside the window and on screen,
    // as a Format_RGB32 image of that part's size; nothing when that part is
    // empty, the window is gone or not viewable, or its pixel format unusual.
    // The image shares memory with a buffer that is reused once the caller
    // has let go of it.
    std::optional<QImage> capture(unsigned long window, const QRect& region);

  private:
    struct Window {
        unsigned long id = 0;
        void* visual = nullptr;
        int depth = 0;
        QRect readable;  // window pixels inside the window and on screen
    };
    bool learn(unsigned long window);
    std::optional<QImage> read(const QRect& part);
    QImage& buffer(const QSize& size);

    _XDisplay* display_;
    X11ShmImage shm_;
    bool use_shm_;
    std::optional<Window> known_;
    // Two, so that a frame the caller still holds is not written over.
    std::array<QImage, 2> buffers_;
};

}  // namespace velmora::platform::x11
