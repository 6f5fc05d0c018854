#pragma once

#include <cstddef>

struct _XDisplay;
struct _XImage;

namespace velmora::platform::x11 {

// One MIT-SHM segment kept between reads of window pixels: a read costs one
// request and no transfer through the socket. Grows when a larger read needs it.
class X11ShmImage {
  public:
    explicit X11ShmImage(_XDisplay* display);
    ~X11ShmImage();
    X11ShmImage(const X11ShmImage&) = delete;
    X11ShmImage& operator=(const X11ShmImage&) = delete;

    // False where the server offers no shared memory (remote displays).
    bool available() const { return available_; }
    // Reads a part of a window into the segment; the image's data is the
    // segment's, so give it back with release(). Nothing on any failure (the
    // window gone, unviewable, the part not on screen).
    _XImage* read(unsigned long window, void* visual, int depth, int x, int y, int w, int h);
    static void release(_XImage* image);

  private:
    bool ensure_segment(size_t bytes);
    void release_segment(bool detach_from_server);

    _XDisplay* display_;
    bool available_ = false;
    struct Segment;
    Segment* segment_ = nullptr;
};

}  // namespace velmora::platform::x11
