/*
 * Turns template images into tight ink bitmaps and reads text by comparing shapes cut from a
 * capture with them. set_templates must have run with usable images before read can return
 * anything, and each call replaces the earlier set. Templates and captured shapes go through the
 * same ink test and cropping, so margins around a glyph don't matter but its size in pixels does.
 */
#include "glyph_matcher.h"

#include "ink.h"

namespace velmora::status_embed {

namespace {

constexpr int MAX_GLYPH_SIDE = 64;
constexpr int MAX_GLYPHS_PER_BOX = 16;
constexpr double MIN_SCORE = 0.9;

// Tight ink bounds of a box of the image; empty when there is no ink.
QRect ink_bounds(const QImage& image, const QRect& box) {
    // The bounds start inside out, so the first ink pixel sets all four. Without ink, right stays
    // at -1, which works as the marker because image coordinates start at 0.
    int left = box.right() + 1, right = -1, top = box.bottom() + 1, bottom = -1;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (is_ink(pixel32(image, x, y))) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

int GlyphMatcher::set_templates(const DigitTemplates& templates, const QString& resolution,
                                QStringList* rejected) {
    glyphs_.clear();
    for (const DigitTemplate& t : templates) {
        // A template of another resolution is passed over without being named in rejected.
        if (t.resolution != resolution) continue;
        const QImage image = t.image.convertToFormat(QImage::Format_RGB32);
        const QRect bounds = image.isNull() ? QRect() : ink_bounds(image, image.rect());
        if (bounds.isEmpty() || bounds.width() > MAX_GLYPH_SIDE ||
            bounds.height() > MAX_GLYPH_SIDE) {
            if (rejected) rejected->append(resolution + QLatin1Char('/') + t.name);
            continue;
        }
        Glyph g;
        g.text = t.name == QLatin1String("slash") ? QStringLiteral("/") : t.name;
        g.width = bounds.width();
        g.height = bounds.height();
        g.bits.reserve(size_t(g.width * g.height));
        for (int y = bounds.top(); y <= bounds.bottom(); ++y)
            for (int x = bounds.left(); x <= bounds.right(); ++x)
                g.bits.push_back(is_ink(pixel32(image, x, y)) ? 1 : 0);
        glyphs_.push_back(std::move(g));
    }
    return size();
}

const GlyphMatcher::Glyph* GlyphMatcher::best_match(const Glyph& shape) const {
    const Glyph* best = nullptr;
    double best_score = 0.0;
    for (const Glyph& g : glyphs_) {
        // Only shapes of exactly equal size are compared, which also makes both bit vectors
        // equally long for the loop below.
        if (g.width != shape.width || g.height != shape.height) continue;
        int same = 0;
        for (size_t i = 0; i < g.bits.size(); ++i) same += g.bits[i] == shape.bits[i];
        // Example: an 8 by 12 glyph has 96 cells, so 87 equal cells (0.906) are enough and 86
        // (0.896) are not. On equal scores the earlier template wins.
        const double score = double(same) / double(g.bits.size());
        if (score > best_score) {
            best_score = score;
            best = &g;
        }
    }
    return best_score >= MIN_SCORE ? best : nullptr;
}

std::optional<QString> GlyphMatcher::read(const QImage& image, const QRect& box) const {
    // The scan lines below are indexed without bounds checks, so a box that is not fully inside
    // the image must stop here.
    if (glyphs_.empty() || box.isEmpty() || !image.rect().contains(box)) return std::nullopt;
    // Column runs with ink are the glyphs; the glyphs are spaced apart.
    std::vector<bool> inked(size_t(box.width()), false);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = box.left(); x <= box.right(); ++x)
            if (is_ink(line[x])) inked[size_t(x - box.left())] = true;
    }
    QString text;
    int glyphs = 0;
    for (int i = 0; i < box.width();) {
        if (!inked[size_t(i)]) {
            ++i;
            continue;
        }
        // Inked columns 0 1 1 0 1 give the runs 1..2 and 4..4. Two glyphs that touch form one run
        // and are compared as a single shape.
        int end = i;
        while (end + 1 < box.width() && inked[size_t(end + 1)]) ++end;
        if (++glyphs > MAX_GLYPHS_PER_BOX) return std::nullopt;
        const QRect run(box.left() + i, box.top(), end - i + 1, box.height());
        const QRect bounds = ink_bounds(image, run);
        // Height needs no check of its own: a shape taller than every template matches none.
        if (bounds.width() > MAX_GLYPH_SIDE) return std::nullopt;
        Glyph shape;
        shape.width = bounds.width();
        shape.height = bounds.height();
        shape.bits.reserve(size_t(shape.width * shape.height));
        for (int y = bounds.top(); y <= bounds.bottom(); ++y)
            for (int x = bounds.left(); x <= bounds.right(); ++x)
                shape.bits.push_back(is_ink(pixel32(image, x, y)) ? 1 : 0);
        const Glyph* match = best_match(shape);
        // One unknown shape discards the whole box, so a number with a digit missing is never
        // returned.
        if (!match) return std::nullopt;
        text += match->text;
        i = end + 1;
    }
    if (text.isEmpty()) return std::nullopt;
    return text;
}

}  // namespace velmora::status_embed
