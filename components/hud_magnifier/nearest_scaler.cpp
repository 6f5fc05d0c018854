#include "nearest_scaler.h"

#include <cstring>

namespace velmora::magnifier {

namespace {
// The source index under the centre of target index i.
int source_index(int i, int source, int target) {
    return int((qint64(2 * i + 1) * source) / (qint64(2) * target));
}

// One target row from one source row, for a whole-number enlargement: each
// source pixel written K times, the common case (2x) at a few instructions a pixel.
template <int K>
void widen_by(quint32* __restrict dst, const quint32* __restrict src, int source_width) {
    for (int sx = 0; sx < source_width; ++sx, dst += K) {
        const quint32 v = src[sx];
        for (int k = 0; k < K; ++k) dst[k] = v;
    }
}

void widen_by_table(quint32* __restrict dst, const quint32* __restrict src, const int* __restrict columns,
                    int width) {
    for (int x = 0; x < width; ++x) dst[x] = src[columns[x]];
}
}  // namespace

void NearestScaler::prepare(const QSize& source, const QSize& target) {
    if (source_size_ == source && int(columns_.size()) == target.width()) return;
    source_size_ = source;
    columns_.resize(size_t(target.width()));
    for (int x = 0; x < target.width(); ++x) columns_[size_t(x)] = source_index(x, source.width(), target.width());
}

QImage& NearestScaler::scale(const QImage& source, const QSize& size, qreal pixel_ratio) {
    if (source.isNull() || size.isEmpty()) {
        target_ = QImage();
        return target_;
    }
    if (target_.size() != size || !target_.isDetached()) target_ = QImage(size, QImage::Format_RGB32);
    target_.setDevicePixelRatio(pixel_ratio);  // set while unshared: no copy
    scale_into(source, target_);
    return target_;
}

bool NearestScaler::scale_into(const QImage& source, QImage& target) {
    const QImage::Format format = target.format();
    if (source.isNull() || target.isNull() || !target.isDetached() ||
        (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
         format != QImage::Format_ARGB32_Premultiplied))
        return false;
    // Captures come as RGB32; anything else (with alpha, other depths) is
    // brought to it once, so the rows below are plain opaque pixels, valid
    // in all three target formats.
    const QImage* src = &source;
    if (source.format() != QImage::Format_RGB32) {
        converted_ = source.convertToFormat(QImage::Format_RGB32);
        src = &converted_;
    }
    const int w = target.width(), h = target.height(), sw = src->width();
    prepare(src->size(), target.size());
    const int factor = w % sw == 0 ? w / sw : 0;
    uchar* const base = target.bits();
    const qsizetype stride = target.bytesPerLine();
    int last_row = -1;
    for (int y = 0; y < h; ++y) {
        auto* dst = reinterpret_cast<quint32*>(base + y * stride);
        const int row = source_index(y, src->height(), h);
        if (row == last_row) {
            std::memcpy(dst, base + (y - 1) * stride, size_t(w) * 4);
            continue;
        }
        last_row = row;
        const auto* line = reinterpret_cast<const quint32*>(src->constScanLine(row));
        switch (factor) {
            case 1: std::memcpy(dst, line, size_t(w) * 4); break;
            case 2: widen_by<2>(dst, line, sw); break;
            case 3: widen_by<3>(dst, line, sw); break;
            case 4: widen_by<4>(dst, line, sw); break;
            default: widen_by_table(dst, line, columns_.data(), w); break;
        }
    }
    return true;
}

}  // namespace velmora::magnifier
