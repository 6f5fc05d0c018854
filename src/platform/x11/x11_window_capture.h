#pragma once

#include "platform/x11/x11_shm_image.h"

#include <QImage>
#include <optional>

struct _XDisplay;

namespace velmora::platform::x11 {

// Copies a window's pixels from the X server, through a shared-memory
// segment kept between captures where the server offers one, else with
// XGetImage (remote displays).
class X11WindowCapture {
  public:
    explicit X11WindowCapture(_XDisplay* display);

    // The window's area (Format_RGB32), what lies outside the screen black;
    // nothing when the window is gone, not viewable or of an unusual pixel format.
    std::optional<QImage> capture(unsigned long window);

  private:
    _XDisplay* display_;
    X11ShmImage shm_;
    QImage buffer_;  // the last capture's pixels
};

}  // namespace velmora::platform::x11
