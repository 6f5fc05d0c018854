#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QRectF>
#include <QRegion>
#include <QString>

class QWidget;

namespace velmora {

// Colours of one countdown card; an invalid colour means "not drawn".
struct CardColors {
    QColor outline;
    qreal outline_width = 1.4;
    QColor frame;
    QColor glow;
    QColor title;
    QColor time;
};

struct CardState {
    bool is_fixed = false;
    bool running = false;
    bool hover = false;
    bool alert_window = false;  // alert_sec > 0 and remaining <= alert_sec
};

// Pulse alphas of the alert frame, the alert glow and the running glow at time t.
struct CardPulse {
    int a1 = 255;
    int a2 = 180;
    int a3 = 210;
};
CardPulse card_pulse(qint64 t_ms);

CardColors card_colors(const CardState& state, const CardPulse& pulse);

// The backdrop colour shared by the panel and every card (bg_alpha, default 120).
QColor card_backdrop_color();

// "Malgun Gothic" bold at the given point size (substituted off Windows).
QFont card_font(int point_size);

// Clears a widget's whole area to transparent pixels (replacing, not blending).
void clear_transparent(QPainter& p, const QWidget* w);

// The part of `region` (in w's coordinates) that no shown descendant with
// WA_OpaquePaintEvent covers. Such a widget (a card) replaces every pixel of
// itself in the same frame, so painting beneath it is wasted; Qt does not
// leave it out inside a translucent window.
QRegion uncovered_region(const QWidget* w, QRegion region);

// Text with a 2-pixel opaque black outline (12 offsets), then the text itself.
struct OutlinedText {
    QPixmap image;
    QPointF origin;  // where the image goes
};
OutlinedText render_outlined_text(const QRectF& area, int flags, const QString& text,
                                  const QColor& color, const QFont& font,
                                  QPainter::RenderHints hints, qreal dpr);
void draw_outlined_text(QPainter& p, const QRectF& area, int flags, const QString& text,
                        const QColor& color);

// The clock glyph drawn in place of a missing icon, inside the icon square.
void draw_clock_glyph(QPainter& p, const QRectF& square);

}  // namespace velmora
