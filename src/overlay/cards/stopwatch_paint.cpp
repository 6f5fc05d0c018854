// Painting of the stopwatch card.
#include <QPainter>

#include "overlay/cards/card_painting.h"
#include "overlay/cards/stopwatch.h"
#include "overlay/cards/view_scale.h"

namespace velmora {

void Stopwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    clear_transparent(p, this);
    p.setRenderHint(QPainter::Antialiasing);

    const int w = width();
    const int h = height();
    const int f = vget(QStringLiteral("view_time_font"), 10);

    QColor outline;
    QColor text;
    if (running) {
        outline = _hover ? QColor(255, 215, 120, 240) : QColor(230, 190, 80, 220);
        text = QColor(255, 215, 120, 240);
    } else {
        outline = _hover ? QColor(120, 140, 160, 220) : QColor(70, 80, 90, 200);
        text = QColor(235, 235, 235, 240);
    }
    // Puts the centre of the outline half a pixel inside the widget's edge, so the line is not cut
    // in half.
    const QRectF card(0.5, 0.5, w - 1, h - 1);
    p.setPen(QPen(outline, 1.4));
    p.setBrush(card_backdrop_color());
    p.drawRect(card);

    p.setClipRect(card);
    p.setPen(text);
    const int s = std::max(0, elapsed);
    const int hours = s / 3600;
    // Minutes wrap at 60 because the hours are drawn apart: 3723 seconds give hours 1 and "02:03"
    // here.
    const QString mmss = QStringLiteral("%1:%2")
                             .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
                             .arg(s % 60, 2, 10, QLatin1Char('0'));
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter;
    // From one hour on there are two rows around the middle. In a 74 pixel tile the hours take 11
    // to 37 and the minutes and seconds 41 to 63; below an hour one larger row is centred.
    if (hours >= 1) {
        p.setFont(card_font(f + 9));
        p.drawText(QRectF(0, h / 2.0 - 26, w, 26), flags, QString::number(hours));
        p.setFont(card_font(f + 4));
        p.drawText(QRectF(0, h / 2.0 + 4, w, 22), flags, mmss);
    } else {
        p.setFont(card_font(f + 8));
        p.drawText(QRectF(0, h / 2.0 - 14, w, 28), flags, mmss);
    }
}

}  // namespace velmora
