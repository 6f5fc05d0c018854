#include "text_signature.h"

#include <QStringList>
#include <vector>

#include "ink.h"

namespace velmora::status_embed {

QVariantMap text_signature(const QImage& image, const QRect& box, int scale) {
    QVariantMap sig{{"w", 0}, {"h", 0}, {"ink", 0}, {"rows", QStringList()}};
    if (scale < 1 || box.isEmpty() || !image.rect().contains(box)) return sig;
    const int w = box.width() / scale, h = box.height() / scale;
    // A unit is inked when any of its pixels is.
    std::vector<unsigned char> units(size_t(w * h), 0);
    int left = w, right = -1, top = h, bottom = -1;
    for (int uy = 0; uy < h; ++uy)
        for (int ux = 0; ux < w; ++ux) {
            bool on = false;
            for (int dy = 0; dy < scale && !on; ++dy)
                for (int dx = 0; dx < scale && !on; ++dx)
                    on = is_ink(pixel32(image, box.x() + ux * scale + dx, box.y() + uy * scale + dy));
            if (!on) continue;
            units[size_t(uy * w + ux)] = 1;
            left = qMin(left, ux);
            right = qMax(right, ux);
            top = qMin(top, uy);
            bottom = qMax(bottom, uy);
        }
    if (right < 0) return sig;
    QStringList rows;
    int ink = 0;
    for (int uy = top; uy <= bottom; ++uy) {
        QString row;
        row.reserve(right - left + 1);
        for (int ux = left; ux <= right; ++ux) {
            const bool on = units[size_t(uy * w + ux)];
            ink += on;
            row += on ? QLatin1Char('1') : QLatin1Char('0');
        }
        rows << row;
    }
    sig["w"] = right - left + 1;
    sig["h"] = bottom - top + 1;
    sig["ink"] = ink;
    sig["rows"] = rows;
    return sig;
}

}  // namespace velmora::status_embed
