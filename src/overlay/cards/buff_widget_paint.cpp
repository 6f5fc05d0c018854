// Painting of the countdown card, kept apart from its timing logic.
#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "overlay/cards/buff_widget.h"
#include "overlay/cards/card_host.h"
#include "overlay/cards/card_layers.h"
#include "overlay/cards/card_painting.h"
#include "overlay/cards/view_scale.h"

namespace velmora {

void BuffWidget::fx_update() {
    if (pulse_animates()) update();
}

bool BuffWidget::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Every paint replaces the whole square (its base is drawn with Source), so
    // nothing beneath needs painting first. The view's transparent style sheet
    // clears the flag at each polish; it is set again after it.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
        setAttribute(Qt::WA_OpaquePaintEvent);
    return handled;
}

void BuffWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                     QPainter::SmoothPixmapTransform);
    const CardPulse pulse = card_pulse(card_fx_elapsed_ms(this));
    const bool alert_window = in_alert_window();
    const CardColors colors = card_colors({is_fixed, running, _hover, alert_window}, pulse);

    const bool blink = !is_fixed && running && alert_window;

    CardLook look;
    look.size = size();
    look.dpr = devicePixelRatioF();
    look.outline = colors.outline;
    look.outline_width = colors.outline_width;
    look.backdrop = card_backdrop_color();
    look.glow = colors.glow;
    look.frame = colors.frame;
    look.icon = &icon;
    look.icon_opacity = blink ? std::max(0.28, std::min(1.0, pulse.a1 / 255.0)) : 1.0;
    look.title = name;
    look.title_color = colors.title;
    look.time_text = fmt(remaining);
    look.time_color = colors.time;
    if (!layers_) layers_ = std::make_unique<CardLayers>();
    layers_->paint(p, look);
}

}  // namespace velmora
