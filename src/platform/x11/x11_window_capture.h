#pragma once

#include <QImage>
#include <optional>

struct _XDisplay;
struct _XImage;

namespace velmora::platform::x11 {

// Copies a window's pixels from the X server. Uses one shared-memory segment
// (MIT-SHM) that is kept between captures, so a capture costs one request and
// no transfer through the socket; falls back to XGetImage where the server
// offers no shared memory (remote displays).
class X11WindowCapture {
  public:
    explicit X11WindowCapture(_XDisplay* display);
    ~X11WindowCapture();
    X11WindowCapture(const X11WindowCapture&) = delete;
    X11WindowCapture& operator=(const X11WindowCapture&) = delete;

    // The window's area (Format_RGB32), what lies outside the screen black;
    // nothing when the window is gone, not viewable or of an unusual pixel format.
    std::optional<QImage> capture(unsigned long window);

  private:
    bool ensure_segment(size_t bytes);
    void release_segment(bool detach_from_server);
    _XImage* grab_shm(unsigned long window, void* visual, int depth, int x, int y, int w, int h);

    _XDisplay* display_;
    bool shm_available_ = false;
    struct Segment;
    Segment* segment_ = nullptr;
};

}  // namespace velmora::platform::x11
