#pragma once

#include <QImage>
#include <QRgb>

namespace velmora::status_embed {

// Light text on the dark status window: a pixel is ink when it is bright.
inline bool is_ink(QRgb p) { return qGray(p) >= 128; }

// Whether a colour is within a small distance of another in every channel
// (captures of scaled or filtered clients are not pixel-exact).
inline bool near_colour(QRgb a, QRgb b, int tolerance = 40) {
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The pixel at (x, y) of a 32-bit image; the caller keeps (x, y) inside.
inline QRgb pixel32(const QImage& image, int x, int y) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

}  // namespace velmora::status_embed
