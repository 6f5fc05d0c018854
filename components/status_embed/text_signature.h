#pragma once

#include <QImage>
#include <QRect>
#include <QVariantMap>

namespace velmora::status_embed {

// The small black-and-white picture of a text box that identifies a character
// without reading the text: {"w", "h", "ink", "rows"}, cropped to the ink and
// brought back to interface units (a 4k capture gives the same picture as a
// 2k one). An empty box gives w = h = ink = 0 and no rows.
QVariantMap text_signature(const QImage& image, const QRect& box, int scale);

}  // namespace velmora::status_embed
