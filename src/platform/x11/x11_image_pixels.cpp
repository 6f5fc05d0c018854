#include "platform/x11/x11_image_pixels.h"

// X headers last: they define macros (None, Bool, Status) that Qt headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace velmora::platform::x11 {

namespace {
// Two pixels a step: the copy runs once per frame of the magnifier.
void copy_opaque(quint32* dst, const char* src, int pixels) {
    constexpr std::uint64_t OPAQUE = 0xff000000ff000000ull;
    int x = 0;
    for (; x + 2 <= pixels; x += 2) {
        std::uint64_t two;
        std::memcpy(&two, src + size_t(x) * 4, 8);
        two |= OPAQUE;
        std::memcpy(dst + x, &two, 8);
    }
    if (x < pixels) {
        quint32 one;
        std::memcpy(&one, src + size_t(x) * 4, 4);
        dst[x] = one | 0xff000000u;
    }
}
}  // namespace

bool is_xrgb32(const _XImage* image) {
    return image && image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
           image->blue_mask == 0xff && image->byte_order == LSBFirst;
}

bool copy_xrgb32(const _XImage* image, QImage& target, const QPoint& at) {
    if (!is_xrgb32(image) || target.format() != QImage::Format_RGB32 || at.x() < 0 || at.y() < 0) return false;
    const int w = std::min(image->width, target.width() - at.x());
    const int h = std::min(image->height, target.height() - at.y());
    uchar* const base = target.bits();  // one detach check, not one a line
    const qsizetype stride = target.bytesPerLine();
    for (int y = 0; y < h; ++y) {
        copy_opaque(reinterpret_cast<quint32*>(base + (at.y() + y) * stride) + at.x(),
                    image->data + size_t(y) * size_t(image->bytes_per_line), w);
    }
    return true;
}

}  // namespace velmora::platform::x11
