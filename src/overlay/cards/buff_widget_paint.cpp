// Painting of the countdown card, kept apart from its timing logic.
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "overlay/cards/buff_widget.h"
#include "overlay/cards/card_host.h"
#include "overlay/cards/card_painting.h"
#include "overlay/cards/view_scale.h"

namespace velmora {

namespace {
QColor scaled_alpha(const QColor& c, double factor) {
    QColor out = c;
    out.setAlpha(static_cast<int>(c.alpha() * factor));
    return out;
}
}  // namespace

void BuffWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    clear_transparent(p, this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                     QPainter::SmoothPixmapTransform);

    const int w = width();
    const int h = height();
    const CardPulse pulse = card_pulse(card_fx_elapsed_ms(this));
    const bool alert_window = in_alert_window();
    const CardColors colors = card_colors({is_fixed, running, _hover, alert_window}, pulse);

    p.setPen(QPen(colors.outline, colors.outline_width));
    p.setBrush(card_backdrop_color());
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));

    const int pad_x = round_half_even(w * 0.04);
    const int pad_y = round_half_even(h * 0.03);
    const int title_h = round_half_even(h * 0.24);
    const int time_h = round_half_even(h * 0.22);
    const QRectF title_rect(pad_x, pad_y + 2, w - 2 * pad_x, title_h);
    const QRectF time_rect(pad_x, h - pad_y - time_h - 2, w - 2 * pad_x, time_h);
    const QRectF box(pad_x, pad_y, w - 2 * pad_x, h - 2 * pad_y);

    const int side = std::max(18, static_cast<int>(0.75 * std::min(box.width(), box.height())));
    QRectF square(0, 0, side, side);
    square.moveCenter(QPointF(w / 2.0, h / 2.0));
    const QRectF frame = square.adjusted(-2, -2, 2, 2);
    const double r = std::max(8.0, 0.14 * std::min(frame.width(), frame.height()));

    p.setBrush(Qt::NoBrush);
    if (colors.glow.isValid() && colors.glow.alpha() > 0) {
        p.setPen(QPen(scaled_alpha(colors.glow, 0.28), 7.0));
        p.drawRoundedRect(frame.adjusted(-2.8, -2.8, 2.8, 2.8), r + 2.2, r + 2.2);
        p.setPen(QPen(scaled_alpha(colors.glow, 0.55), 4.0));
        p.drawRoundedRect(frame.adjusted(-1.2, -1.2, 1.2, 1.2), r + 0.9, r + 0.9);
    }
    if (colors.frame.isValid() && colors.frame.alpha() > 0) {
        p.setPen(QPen(colors.frame, 4.0));
        p.drawRoundedRect(frame, r, r);
    }

    const bool blink = !is_fixed && running && alert_window;
    p.setOpacity(blink ? std::max(0.28, std::min(1.0, pulse.a1 / 255.0)) : 1.0);
    if (!icon.isNull()) {
        const QPixmap scaled =
            icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawPixmap(static_cast<int>(square.x()), static_cast<int>(square.y()), scaled);
    } else {
        draw_clock_glyph(p, square);
    }
    p.setOpacity(1.0);

    const QFont font = card_font(std::max(8, round_half_even(h * 0.15)));
    p.setFont(font);
    const QString title =
        QFontMetrics(font).elidedText(name, Qt::ElideRight, static_cast<int>(title_rect.width()));
    draw_outlined_text(p, title_rect, Qt::AlignHCenter | Qt::AlignTop, title, colors.title);
    draw_outlined_text(p, time_rect, Qt::AlignHCenter | Qt::AlignBottom, _fmt(remaining),
                       colors.time);
}

}  // namespace velmora
