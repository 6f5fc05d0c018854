/*
 * Finds the status window in a capture and reads its fields into a StatusReadout. read first
 * settles the place, either by checking the last known one or by searching for the title bar at
 * each scale, and then reads boxes laid out relative to that place with the matcher for its scale.
 * Layout boxes are in unscaled units and become image pixels through place_box. The remembered
 * place is in client coordinates, while the work on pixels uses coordinates of the capture.
 */
#include "status_reader.h"

#include <QRegularExpression>

#include "ink.h"
#include "status_window_layout.h"
#include "text_signature.h"

namespace velmora::status_embed {

namespace {

QString resolution_of(int scale) { return scale == 1 ? QStringLiteral("2k") : QStringLiteral("4k"); }

// Scaling must come before the shift: the box is relative to the window, while origin is already
// in image pixels.
QRect place_box(const QPoint& origin, const QRect& box, int scale) {
    return layout::scaled(box, scale).translated(origin);
}

// The colour in the middle of a box of the window.
QRgb centre_colour(const QImage& image, const QPoint& origin, const QRect& box, int scale) {
    const QPoint c = place_box(origin, box, scale).center();
    return pixel32(image, c.x(), c.y());
}

}  // namespace

QStringList StatusReader::set_templates(const DigitTemplates& digits, const DigitTemplates& weight) {
    QStringList rejected;
    for (int scale : layout::SCALES) {
        // Both calls append to one list, so a name such as 2k/7 can appear twice, once for the
        // digits and once for the weight.
        digits_[scale].set_templates(digits, resolution_of(scale), &rejected);
        weight_[scale].set_templates(weight, resolution_of(scale), &rejected);
    }
    return rejected;
}

bool StatusReader::verify(const QImage& image, const Place& p) const {
    const int s = p.scale;
    const QRect window(p.origin, QSize(layout::WIDTH * s, layout::HEIGHT * s));
    // Must come first, since the pixel reads below have no bounds checks of their own.
    if (!image.rect().contains(window)) return false;
    const auto at = [&](int ux, int uy) {
        return pixel32(image, p.origin.x() + ux * s, p.origin.y() + uy * s);
    };
    const int mid_y = layout::HEIGHT / 2;
    if (!near_colour(at(0, 0), layout::FRAME) || !near_colour(at(0, mid_y), layout::FRAME) ||
        !near_colour(at(layout::WIDTH - 1, mid_y), layout::FRAME) ||
        !near_colour(at(layout::WIDTH / 2, layout::HEIGHT - 1), layout::FRAME))
        return false;
    if (!near_colour(at(1, layout::TITLE_TOP), layout::TITLE) ||
        !near_colour(at(layout::WIDTH - 2, layout::TITLE_TOP + layout::TITLE_HEIGHT - 1),
                     layout::TITLE))
        return false;
    const auto mark = [&](int row, QRgb colour) {
        return near_colour(centre_colour(image, p.origin, layout::row_mark(row), s), colour);
    };
    // The AP mark is not asked for, because a window without that row is accepted too and read
    // checks for it separately.
    return mark(layout::ROW_HP, layout::MARK_HP) && mark(layout::ROW_SP, layout::MARK_SP) &&
           mark(layout::ROW_WT, layout::MARK_WT) && mark(layout::ROW_ZENY, layout::MARK_ZENY);
}

std::optional<StatusReader::Place> StatusReader::search(const QImage& image, int s) const {
    const int run_length = (layout::WIDTH - 2) * s;
    const int width = image.width(), height = image.height();
    if (width < layout::WIDTH * s || height < layout::HEIGHT * s) return {};
    const auto title = [](QRgb p) { return near_colour(p, layout::TITLE); };
    // Rows closer together than the title bar is tall: one of them crosses it.
    const int step = qMax(1, layout::TITLE_HEIGHT * s / 2);
    for (int y = s; y < height; y += step) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Every run as long as the title bar holds one of the pixels sampled
        // a run's length apart, so only those are looked at until one is of
        // the title's colour; runs are still met from left to right.
        for (int x = run_length - 1; x < width;) {
            if (!title(line[x])) {
                x += run_length;
                continue;
            }
            int start = x, end = x;
            while (start > 0 && title(line[start - 1])) --start;
            while (end + 1 < width && title(line[end + 1])) ++end;
            // The whole run is measured and must fit exactly; a longer or shorter stretch of the
            // title colour is not the bar.
            if (end - start + 1 == run_length) {
                int top = y;
                while (top > 0 && title(pixel32(image, start, top - 1))) --top;
                // The bar starts one unit right of the window's edge, so a start of 41 at scale 2
                // puts the origin at 39. The top is worked back in the same way from TITLE_TOP.
                const Place p{QPoint(start - s, top - layout::TITLE_TOP * s), s};
                if (p.origin.x() >= 0 && p.origin.y() >= 0 && verify(image, p)) return p;
            }
            // The next run can start at end + 1 at the earliest, and its last pixel is then here:
            // after an end of 21 with length 10, that is column 31.
            x = end + run_length;
        }
    }
    return {};
}

std::optional<StatusReader::Place> StatusReader::locate(const QImage& image, const QPoint& offset) {
    if (last_) {
        // The stored origin is moved into this capture: (300, 200) with an offset of (280, 190) is
        // looked for at (20, 10).
        const Place here{last_->origin - offset, last_->scale};
        if (verify(image, here)) return here;
    }
    // Forgotten before the search, so that after a failure the next call searches its whole
    // capture again.
    last_.reset();
    for (int scale : layout::SCALES)
        if (auto p = search(image, scale)) {
            last_ = Place{p->origin + offset, p->scale};
            return p;
        }
    return {};
}

QString StatusReader::read_box(const GlyphMatcher& matcher, const QImage& image, const Place& p,
                               const QRect& box) const {
    // A box that can't be read becomes "-", the mark the callers test for.
    return matcher.read(image, place_box(p.origin, box, p.scale)).value_or(QStringLiteral("-"));
}

QString StatusReader::read_pair(const QImage& image, const Place& p, int row) const {
    const GlyphMatcher& m = digits_[p.scale];
    const QString cur = read_box(m, image, p, layout::cur_box(row));
    const QString max = read_box(m, image, p, layout::max_box(row));
    // A pair with one unreadable half is dropped as a whole, so a result like "123/-" can't occur.
    if (cur == QLatin1String("-") || max == QLatin1String("-")) return QStringLiteral("-");
    return cur + QLatin1Char('/') + max;
}

StatusReadout StatusReader::read(const QImage& capture, const QPoint& offset) {
    StatusReadout out;
    // This is the smallest size at scale 1; search applies the scaled minimum for each scale.
    if (capture.isNull() || capture.width() < layout::WIDTH || capture.height() < layout::HEIGHT)
        return out;
    // The pixel helpers treat each scan line as 32-bit values, so other formats are converted
    // first.
    const QImage image = capture.format() == QImage::Format_RGB32 ||
                                 capture.format() == QImage::Format_ARGB32
                             ? capture
                             : capture.convertToFormat(QImage::Format_RGB32);
    const std::optional<Place> place = locate(image, offset);
    if (!place) return out;
    const Place& p = *place;
    out.found = true;
    out.scale = p.scale;
    out.origin = p.origin + offset;
    out.name_sig = text_signature(image, place_box(p.origin, layout::NAME_BOX, p.scale), p.scale);
    out.job_sig = text_signature(image, place_box(p.origin, layout::JOB_BOX, p.scale), p.scale);
    const GlyphMatcher& digits = digits_[p.scale];
    out.base_lv = read_box(digits, image, p, layout::BASE_LV_BOX);
    out.job_lv = read_box(digits, image, p, layout::JOB_LV_BOX);
    out.hp = read_pair(image, p, layout::ROW_HP);
    out.sp = read_pair(image, p, layout::ROW_SP);
    // The AP row is read only when its mark has the expected colour; otherwise out.ap keeps its
    // default.
    if (near_colour(centre_colour(image, p.origin, layout::row_mark(layout::ROW_AP), p.scale),
                    layout::MARK_AP))
        out.ap = read_pair(image, p, layout::ROW_AP);
    static const QRegularExpression weight(QStringLiteral("^[0-9]+/[0-9]+$"));
    const QString wt = read_box(weight_[p.scale], image, p, layout::wide_box(layout::ROW_WT));
    // Weight is read from one box, slash included, so its form is checked afterwards: "123/2000"
    // passes, while "1232000", with no slash, becomes "-".
    out.wt = weight.match(wt).hasMatch() ? wt : QStringLiteral("-");
    out.zeny = read_box(digits, image, p, layout::wide_box(layout::ROW_ZENY));
    return out;
}

}  // namespace velmora::status_embed
