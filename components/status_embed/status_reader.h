#pragma once

#include <QImage>
#include <QPoint>
#include <QStringList>
#include <optional>

#include "glyph_matcher.h"
#include "integration/status_component.h"
#include "status_readout.h"

namespace velmora::status_embed {

// Finds the basic status window in a capture of the game's client area and
// reads it. The window is located by its title bar and frame at either
// interface scale, anywhere in the capture; the place of the last success is
// tried first, so a tracked window costs a few pixel checks to find again.
class StatusReader {
  public:
    // Digit images for HP, SP, AP, levels and zeny, and the weight images
    // (digits and the slash). Returns the names of images that were unusable.
    QStringList set_templates(const DigitTemplates& digits, const DigitTemplates& weight);

    // `capture` shows the client area from `offset` on: all of it, or only a
    // part around the status window once its place is known. Places in the
    // readout are client coordinates either way.
    StatusReadout read(const QImage& capture, const QPoint& offset = {});

  private:
    struct Place {
        QPoint origin;
        int scale = 0;
    };
    std::optional<Place> locate(const QImage& image, const QPoint& offset);
    std::optional<Place> search(const QImage& image, int scale) const;
    bool verify(const QImage& image, const Place& place) const;
    QString read_pair(const QImage& image, const Place& place, int row) const;
    QString read_box(const GlyphMatcher& matcher, const QImage& image, const Place& place,
                     const QRect& box) const;

    GlyphMatcher digits_[3];  // by scale; [0] unused
    GlyphMatcher weight_[3];
    std::optional<Place> last_;  // client coordinates
};

}  // namespace velmora::status_embed
