#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "integration/status_component.h"

namespace velmora::status_embed {

// Reads a row of glyphs (digits, the slash) in one box of a capture by
// comparing each inked column run with the digit images of one resolution.
class GlyphMatcher {
  public:
    // Keeps the templates whose resolution matches; returns how many were usable
    // (an image without ink or of an absurd size is skipped and named in `rejected`).
    int set_templates(const DigitTemplates& templates, const QString& resolution,
                      QStringList* rejected = nullptr);
    bool empty() const { return glyphs_.empty(); }
    int size() const { return int(glyphs_.size()); }

    // The glyph names read left to right ("1234/5000" with "slash" as "/");
    // nothing when the box leaves the image, holds an unknown shape or no ink.
    // `image` must be Format_RGB32 or Format_ARGB32.
    std::optional<QString> read(const QImage& image, const QRect& box) const;

  private:
    struct Glyph {
        QString text;
        int width = 0;
        int height = 0;
        std::vector<unsigned char> bits;  // row-major, 1 = ink
    };
    const Glyph* best_match(const Glyph& shape) const;

    std::vector<Glyph> glyphs_;
};

}  // namespace velmora::status_embed
