#pragma once

#include <QImage>
#include <QSize>

#include <vector>

namespace velmora::magnifier {

// Nearest-pixel enlargement into one reused image: each target pixel takes
// the source pixel under its centre, so small HUD text stays sharp, and a
// target row that repeats the previous source row is a plain copy. Costs a
// few instructions a pixel and no allocation while the sizes stay the same.
class NearestScaler {
  public:
    // `source` scaled to `size` device pixels (Format_RGB32, carrying
    // `pixel_ratio`); a null image for an empty source or size. Valid until
    // the next call.
    QImage& scale(const QImage& source, const QSize& size, qreal pixel_ratio = 1.0);
    // `source` scaled to fill `target` in place, which must be unshared and
    // 32-bit RGB (with or without alpha); false, untouched, otherwise.
    bool scale_into(const QImage& source, QImage& target);

  private:
    void prepare(const QSize& source, const QSize& target);

    QImage target_;
    QImage converted_;
    QSize source_size_;
    std::vector<int> columns_;  // source column of each target column
};

}  // namespace velmora::magnifier
