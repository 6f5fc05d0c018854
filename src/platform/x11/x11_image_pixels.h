#pragma once

#include <QImage>

struct _XImage;

namespace velmora::platform::x11 {

// Whether the server's image is 32-bit little-endian xRGB, the only layout we
// copy (what every true-colour X server gives nowadays).
bool is_xrgb32(const _XImage* image);
// Copies an xRGB image into `target` (Format_RGB32) with its top-left at `at`,
// the unused byte made opaque; false for any other layout.
bool copy_xrgb32(const _XImage* image, QImage& target, const QPoint& at = {});

}  // namespace velmora::platform::x11
