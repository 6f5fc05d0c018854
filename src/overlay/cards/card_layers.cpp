/*
 * Composes a card from cached layers so that a repaint is mostly pixmap copying. The base, the
 * ring and the fallback clock glyph are shared between cards through hashes keyed by what affects
 * their pixels, while the scaled icon and the two texts belong to one card. CardLayers::paint()
 * first refreshes the card's own layers, then draws base, ring, icon or glyph, and texts in that
 * order. Whatever changes a layer's look has to be part of its key or comparison, or a stale image
 * is shown.
 */
#include "overlay/cards/card_layers.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

#include "overlay/cards/card_painting.h"
#include "overlay/cards/view_scale.h"

namespace velmora {

namespace {

struct Geometry {
    QRectF title;
    QRectF time;
    QRectF square;  // the icon's
    QRectF frame;
    double radius = 8.0;
};

// Lays the card out in logical units. A 74 by 74 card gets paddings of 3 and 2, a title of 68 by
// 18 at (3, 4), a time line of 68 by 16 at (3, 54), an icon square of side 51 and a frame of 55
// with radius 8.
Geometry geometry_of(const QSize& size) {
    const int w = size.width();
    const int h = size.height();
    const int pad_x = round_half_even(w * 0.04);
    const int pad_y = round_half_even(h * 0.03);
    const int title_h = round_half_even(h * 0.24);
    const int time_h = round_half_even(h * 0.22);
    Geometry g;
    g.title = QRectF(pad_x, pad_y + 2, w - 2 * pad_x, title_h);
    g.time = QRectF(pad_x, h - pad_y - time_h - 2, w - 2 * pad_x, time_h);
    const QRectF box(pad_x, pad_y, w - 2 * pad_x, h - 2 * pad_y);
    const int side = std::max(18, static_cast<int>(0.75 * std::min(box.width(), box.height())));
    g.square = QRectF(0, 0, side, side);
    g.square.moveCenter(QPointF(w / 2.0, h / 2.0));
    g.frame = g.square.adjusted(-2, -2, 2, 2);
    g.radius = std::max(8.0, 0.14 * std::min(g.frame.width(), g.frame.height()));
    return g;
}

bool drawn(const QColor& c) { return c.isValid() && c.alpha() > 0; }

QPixmap transparent_pixmap(const QSize& size, qreal dpr) {
    // Allocates device pixels but keeps logical coordinates for painting: a 74 card at ratio 2 is
    // 148 pixels wide.
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    return pm;
}

QColor scaled_alpha(const QColor& c, double factor) {
    QColor out = c;
    // Truncates, so nearby alphas can meet: 102 and 103 both become 28 at a factor of 0.28.
    out.setAlpha(static_cast<int>(c.alpha() * factor));
    return out;
}

constexpr QPainter::RenderHints HINTS =
    QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;

// Images shared by every card, keyed by size, pixel ratio and colours.
struct SharedKey {
    // The colours and `c` mean different things by kind: outline, backdrop and outline width for
    // the base; outer glow, frame and inner glow alpha for the ring.
    int kind, w, h, dpr_percent;
    QRgb a, b;
    int c;
    bool operator==(const SharedKey& o) const {
        return kind == o.kind && w == o.w && h == o.h && dpr_percent == o.dpr_percent &&
               a == o.a && b == o.b && c == o.c;
    }
};
size_t qHash(const SharedKey& k, size_t seed = 0) {
    // Hashes the same fields that operator== compares; a new field has to go into both.
    return qHashMulti(seed, k.kind, k.w, k.h, k.dpr_percent, k.a, k.b, k.c);
}
enum Kind { BASE, RING, GLYPH };

// One pulse cycle of the running glow (about 110 alphas) fits; past the
// bound (alert pulses, several sizes) the cache starts over.
constexpr int SHARED_CACHE_LIMIT = 160;

QHash<SharedKey, QPixmap>& shared() {
    static QHash<SharedKey, QPixmap> cache;
    return cache;
}

template <typename Draw>
QPixmap card_image(const CardLook& look, Draw draw) {
    QPixmap pm = transparent_pixmap(look.size, look.dpr);
    QPainter p(&pm);
    p.setRenderHints(HINTS);
    draw(p, geometry_of(look.size));
    // Painting ends before the pixmap is handed on, so it is not copied with a painter still
    // active on it.
    p.end();
    return pm;
}

// The reference points into the hash, and a later insert or clear can invalidate it. Draw with it
// before asking for another shared image.
template <typename Draw>
const QPixmap& shared_image(const SharedKey& key, const CardLook& look, Draw draw) {
    auto& cache = shared();
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    if (cache.size() >= SHARED_CACHE_LIMIT) cache.clear();
    return *cache.insert(key, card_image(look, draw));
}

// Whole percent makes the ratio usable as an integer key: 1.25 becomes 125.
int dpr_percent(const CardLook& look) { return qRound(look.dpr * 100); }

const QPixmap& base(const CardLook& look) {
    const SharedKey key{BASE,
                        look.size.width(),
                        look.size.height(),
                        dpr_percent(look),
                        look.outline.rgba(),
                        look.backdrop.rgba(),
                        qRound(look.outline_width * 100)};
    return shared_image(key, look, [&](QPainter& p, const Geometry&) {
        p.setPen(QPen(look.outline, look.outline_width));
        p.setBrush(look.backdrop);
        // The half-unit inset puts a one-unit outline fully inside the card: at width 74 it runs
        // from 0.5 to 73.5 and covers 0 to 74.
        p.drawRect(QRectF(0.5, 0.5, look.size.width() - 1, look.size.height() - 1));
    });
}

// The ring without its transparent middle and margins, as up to four bands
// (top, bottom, left, right). Drawing them puts the same pixels where the whole
// image would; one image per pulse alpha is kept, and most of each is empty.
struct RingBands {
    std::array<QPixmap, 4> band;
    std::array<QPointF, 4> at;
};

// Expects a 32-bit image with alpha and a rectangle inside it, since it reads scan lines directly
// as QRgb.
bool transparent(const QImage& img, const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            if (qAlpha(line[x])) return false;
    }
    return true;
}

RingBands split_ring(const QPixmap& whole, qreal dpr) {
    RingBands out;
    // Fixes the pixel layout that the direct QRgb reads below depend on.
    const QImage img = whole.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QRect used;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x])) used |= QRect(x, y, 1, 1);
    }
    // Whole device pixels only map back exactly; anything else stays whole.
    if (used.isEmpty() || dpr != std::floor(dpr)) {
        // The whole image goes in one band at the default offset (0, 0), so paint() needs no
        // special case for it.
        out.band[0] = whole;
        return out;
    }
    // The hole: from the middle out to the first drawn pixel on each side,
    // then smaller until nothing drawn is left in it (the rounded corners).
    const QPoint mid = used.center();
    // Walks from the middle in one direction and returns the last point before a drawn pixel or
    // the edge of the used area.
    auto reach = [&](int dx, int dy) {
        QPoint p = mid;
        while (used.contains(p + QPoint(dx, dy)) && !qAlpha(img.pixel(p + QPoint(dx, dy)))) p += QPoint(dx, dy);
        return p;
    };
    QRect hole(QPoint(reach(-1, 0).x(), reach(0, -1).y()), QPoint(reach(1, 0).x(), reach(0, 1).y()));
    // A drawn middle pixel means there is no hole to cut out, and the used area is kept as one
    // band.
    if (qAlpha(img.pixel(mid))) hole = QRect();
    while (!hole.isEmpty() && !transparent(img, hole)) hole.adjust(1, 1, -1, -1);
    QRect parts[4];
    if (hole.isEmpty()) {
        parts[0] = used;
    } else {
        // Top and bottom take the full width, left and right just the rows of the hole. The bands
        // must not overlap, or translucent glow pixels would be blended twice. With a used area of
        // 0 to 62 and a hole of 8 to 54 both ways, the top has rows 0 to 7 and the left has
        // columns 0 to 7 in rows 8 to 54.
        parts[0] = QRect(QPoint(used.left(), used.top()), QPoint(used.right(), hole.top() - 1));
        parts[1] = QRect(QPoint(used.left(), hole.bottom() + 1), QPoint(used.right(), used.bottom()));
        parts[2] = QRect(QPoint(used.left(), hole.top()), QPoint(hole.left() - 1, hole.bottom()));
        parts[3] = QRect(QPoint(hole.right() + 1, hole.top()), QPoint(used.right(), hole.bottom()));
    }
    for (int i = 0; i < 4; ++i) {
        // A side without pixels leaves its band null, which paint() skips.
        if (parts[i].isEmpty()) continue;
        out.band[i] = QPixmap::fromImage(img.copy(parts[i]));
        out.band[i].setDevicePixelRatio(dpr);
        // Back to logical units: device pixel 14 at ratio 2 is drawn at 7.
        out.at[i] = QPointF(parts[i].topLeft()) / dpr;
    }
    return out;
}

QHash<SharedKey, RingBands>& ring_bands() {
    static QHash<SharedKey, RingBands> cache;
    return cache;
}

// Returns the glow and frame as bands, built on a miss. The reference is good until the next
// insert or clear of the band cache.
const RingBands& ring(const CardLook& look) {
    auto& bands = ring_bands();
    const QRgb glow = drawn(look.glow) ? look.glow.rgba() : 0;
    const QRgb frame = drawn(look.frame) ? look.frame.rgba() : 0;
    // The two glow strokes use only their scaled alphas, so the pulse's
    // alphas that scale alike share one image (73 of a cycle's 111).
    const QColor outer = scaled_alpha(look.glow, 0.28);
    // Needed beside the outer colour: alphas 101 and 102 share an outer 28 but differ inside, 55
    // against 56. The -1 keeps "no glow" apart from a glow so faint that its inner alpha truncates
    // to 0.
    const int inner_alpha = glow ? scaled_alpha(look.glow, 0.55).alpha() : -1;
    const SharedKey key{RING, look.size.width(), look.size.height(), dpr_percent(look),
                        glow ? outer.rgba() : 0, frame, inner_alpha};
    if (auto it = bands.constFind(key); it != bands.constEnd()) return *it;
    if (bands.size() >= SHARED_CACHE_LIMIT) bands.clear();
    const QPixmap whole = card_image(look, [&](QPainter& p, const Geometry& g) {
        p.setBrush(Qt::NoBrush);
        const double r = g.radius;
        if (glow) {
            // The wide, faint stroke goes first, then the narrower one, then the frame on top, so
            // the glow fades outwards.
            p.setPen(QPen(scaled_alpha(look.glow, 0.28), 7.0));
            p.drawRoundedRect(g.frame.adjusted(-2.8, -2.8, 2.8, 2.8), r + 2.2, r + 2.2);
            p.setPen(QPen(scaled_alpha(look.glow, 0.55), 4.0));
            p.drawRoundedRect(g.frame.adjusted(-1.2, -1.2, 1.2, 1.2), r + 0.9, r + 0.9);
        }
        if (frame) {
            p.setPen(QPen(look.frame, 4.0));
            p.drawRoundedRect(g.frame, r, r);
        }
    });
    return *bands.insert(key, split_ring(whole, look.dpr));
}

const QPixmap& glyph(const CardLook& look) {
    // No colours in the key, because the glyph is drawn from the geometry alone.
    const SharedKey key{GLYPH, look.size.width(), look.size.height(), dpr_percent(look), 0, 0, 0};
    return shared_image(key, look,
                        [](QPainter& p, const Geometry& g) { draw_clock_glyph(p, g.square); });
}

}  // namespace

// Drops the images shared between cards; the icon and text layers held by a card stay.
void CardLayers::clear_shared() {
    shared().clear();
    ring_bands().clear();
}

void CardLayers::ensure_icon(const CardLook& look) {
    const bool has_icon = look.icon && !look.icon->isNull();
    // QPixmap's cache key changes when its contents do, so a replaced icon is noticed without
    // comparing pixels. No icon counts as 0.
    const qint64 key = has_icon ? qint64(look.icon->cacheKey()) : 0;
    if (icon_card_ == look.size && icon_dpr_ == look.dpr && icon_key_ == key) return;
    icon_card_ = look.size;
    icon_dpr_ = look.dpr;
    icon_key_ = key;
    // Cleared before the early return: a null layer is what makes paint() draw the clock glyph.
    icon_ = QPixmap();
    if (!has_icon) return;
    const Geometry g = geometry_of(look.size);
    const int side = int(g.square.width());
    icon_ = look.icon->scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Cut to whole units, so a square at 11.5 puts the icon at 11.
    icon_at_ = QPointF(static_cast<int>(g.square.x()), static_cast<int>(g.square.y()));
}

void CardLayers::ensure_text(Text& t, const CardLook& look, bool title, const QString& text,
                             const QColor& color) {
    // Compares the full text, not the elided one. In a running countdown the time line is rendered
    // anew at each change, while the title is usually reused.
    if (t.card == look.size && t.dpr == look.dpr && t.text == text && t.color == color.rgba() &&
        !t.image.isNull())
        return;
    t.card = look.size;
    t.dpr = look.dpr;
    t.text = text;
    t.color = color.rgba();
    const Geometry g = geometry_of(look.size);
    // A height of 74 gives size 11, and small cards stop at 8.
    const QFont font = card_font(std::max(8, round_half_even(look.size.height() * 0.15)));
    const QRectF area = title ? g.title : g.time;
    const int flags = title ? (Qt::AlignHCenter | Qt::AlignTop) : (Qt::AlignHCenter | Qt::AlignBottom);
    const QString shown =
        title ? QFontMetrics(font).elidedText(text, Qt::ElideRight, static_cast<int>(area.width()))
              : text;
    OutlinedText r = render_outlined_text(area, flags, shown, color, font, HINTS, look.dpr);
    t.image = std::move(r.image);
    t.origin = r.origin;
}

void CardLayers::paint(QPainter& p, const CardLook& look) {
    ensure_icon(look);
    ensure_text(title_, look, true, look.title, look.title_color);
    ensure_text(time_, look, false, look.time_text, look.time_color);
    p.save();
    // Source replaces what is there, alpha included, so a translucent backdrop does not build up
    // over earlier frames. The layers above it need SourceOver to blend.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawPixmap(0, 0, base(look));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (drawn(look.glow) || drawn(look.frame)) {
        const RingBands& r = ring(look);
        for (int i = 0; i < 4; ++i)
            if (!r.band[i].isNull()) p.drawPixmap(r.at[i], r.band[i]);
    }
    // Applies to the icon or glyph alone; it is reset below so that the texts stay solid while the
    // icon pulses.
    p.setOpacity(look.icon_opacity);
    if (icon_.isNull())
        p.drawPixmap(0, 0, glyph(look));
    else
        p.drawPixmap(icon_at_, icon_);
    p.setOpacity(1.0);
    p.drawPixmap(title_.origin, title_.image);
    p.drawPixmap(time_.origin, time_.image);
    p.restore();
}

}  // namespace velmora
