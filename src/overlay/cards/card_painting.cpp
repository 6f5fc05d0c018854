#include "overlay/cards/card_painting.h"

#include <QPixmap>
#include <cmath>

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <array>

#include "config/config_owner.h"
#include "overlay/cards/view_scale.h"

namespace velmora {

CardPulse card_pulse(qint64 t_ms) {
    return {pulse_wave(t_ms, 1100, 120, 255), pulse_wave(t_ms, 1100, 40, 180),
            pulse_wave(t_ms, 1800, 100, 210)};
}

CardColors card_colors(const CardState& s, const CardPulse& pulse) {
    CardColors c;
    if (s.is_fixed && s.running) {
        c.outline = s.hover ? QColor(255, 215, 120, 240) : QColor(230, 190, 80, 220);
        c.outline_width = 1.8;
    } else {
        c.outline = s.hover ? QColor(120, 140, 160, 220) : QColor(70, 80, 90, 200);
        c.outline_width = 1.4;
    }
    const QColor idle_title(210, 214, 220, 225);
    const QColor idle_time(228, 232, 238, 235);
    if (s.is_fixed) {
        c.title = s.running ? QColor(255, 255, 255, 245) : idle_title;
        c.time = s.running ? QColor(255, 215, 120, 250) : idle_time;
    } else if (!s.running) {
        c.frame = QColor(88, 96, 110, 210);
        c.title = idle_title;
        c.time = idle_time;
    } else if (s.alert_window) {
        c.frame = QColor(255, 145, 0, pulse.a1);
        c.glow = QColor(255, 145, 0, pulse.a2);
        c.title = QColor(255, 255, 255, 255);
        c.time = QColor(255, 255, 255, 255);
    } else {
        c.glow = QColor(170, 255, 170, pulse.a3);
        c.title = QColor(255, 255, 255, 245);
        c.time = QColor(255, 255, 255, 255);
    }
    return c;
}

QColor card_backdrop_color() {
    const int alpha = std::clamp(config().model().view.bg_alpha, 0, 255);
    return QColor(18, 24, 28, alpha);
}

QFont card_font(int point_size) {
    QFont f(QStringLiteral("Malgun Gothic"));
    f.setBold(true);
    f.setPointSize(std::max(1, point_size));
    return f;
}

void clear_transparent(QPainter& p, const QWidget* w) {
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(w->rect(), Qt::transparent);
    p.restore();
}

QRegion uncovered_region(const QWidget* w, QRegion region) {
    for (const QWidget* child : w->findChildren<QWidget*>()) {
        if (!child->testAttribute(Qt::WA_OpaquePaintEvent) || !child->isVisible() || child->isWindow())
            continue;
        // Only what the child can paint: ancestors may clip it.
        region -= child->visibleRegion().translated(child->mapTo(w, QPoint(0, 0)));
        if (region.isEmpty()) break;
    }
    return region;
}

namespace {

void paint_outlined_text(QPainter& p, const QRectF& area, int flags, const QString& text,
                         const QColor& color) {
    static constexpr std::array<std::array<int, 2>, 12> kOffsets = {{{-2, 0},
                                                                     {2, 0},
                                                                     {0, -2},
                                                                     {0, 2},
                                                                     {-1, 0},
                                                                     {1, 0},
                                                                     {0, -1},
                                                                     {0, 1},
                                                                     {-1, -1},
                                                                     {1, -1},
                                                                     {-1, 1},
                                                                     {1, 1}}};
    p.setPen(QColor(0, 0, 0, 255));
    for (const auto& o : kOffsets) p.drawText(area.translated(o[0], o[1]), flags, text);
    p.setPen(color);
    p.drawText(area, flags, text);
}

}  // namespace

OutlinedText render_outlined_text(const QRectF& area, int flags, const QString& text,
                                  const QColor& color, const QFont& font,
                                  QPainter::RenderHints hints, qreal dpr) {
    // Drawn once into an image at whole-pixel origin; the card keeps the image
    // until the text changes (thirteen text draws per paint were most of the
    // view window's CPU).
    OutlinedText out;
    out.origin = QPointF(std::floor(area.x()) - 2, std::floor(area.y()) - 2);
    const QPointF inside = area.topLeft() - out.origin;
    const QSize size(int(std::ceil(area.width())) + 6, int(std::ceil(area.height())) + 6);
    out.image = QPixmap(size * dpr);
    out.image.setDevicePixelRatio(dpr);
    out.image.fill(Qt::transparent);
    QPainter q(&out.image);
    q.setRenderHints(hints);
    q.setFont(font);
    paint_outlined_text(q, QRectF(inside, area.size()), flags, text, color);
    return out;
}

void draw_outlined_text(QPainter& p, const QRectF& area, int flags, const QString& text,
                        const QColor& color) {
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const OutlinedText t =
        render_outlined_text(area, flags, text, color, p.font(), p.renderHints(), dpr);
    p.drawPixmap(t.origin, t.image);
}

void draw_clock_glyph(QPainter& p, const QRectF& square) {
    const double side = square.width();
    const int rad = static_cast<int>(std::max(8.0, std::min(18.0, 0.22 * side)));
    const QPointF c = square.center();
    p.save();
    p.setPen(QPen(QColor(235, 235, 235, 240), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, rad, rad);
    p.drawLine(c, c + QPointF(0, -static_cast<int>(0.65 * rad)));
    p.drawLine(c, c + QPointF(static_cast<int>(0.55 * rad), static_cast<int>(0.35 * rad)));
    p.restore();
}

}  // namespace velmora
