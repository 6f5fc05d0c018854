#pragma once

#include <QImage>
#include <QRect>
#include <optional>

struct _XDisplay;

namespace velmora::platform::x11 {

// Copies a small part of a window (window pixels, clipped to the window and
// the screen) with one XGetImage; for a part of a few hundred pixels this is
// cheaper than the whole window through shared memory.
std::optional<QImage> capture_window_region(_XDisplay* display, unsigned long window, const QRect& region);

}  // namespace velmora::platform::x11
