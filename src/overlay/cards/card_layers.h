#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QSize>
#include <QString>

class QPainter;

namespace velmora {

// What one countdown card shows at one moment.
struct CardLook {
    QSize size;
    qreal dpr = 1.0;
    QColor outline;
    qreal outline_width = 1.4;
    QColor backdrop;
    QColor glow;   // invalid or transparent: none
    QColor frame;  // invalid or transparent: none
    const QPixmap* icon = nullptr;  // null or a null pixmap: the clock glyph
    qreal icon_opacity = 1.0;
    QString title;  // elided to the title area here
    QColor title_color;
    QString time_text;
    QColor time_color;
};

// A card drawn from images kept between paints. The backdrop, the glow and
// frame ring and the clock glyph look the same on every card of a size, so
// one image of each serves all cards; the scaled icon and the outlined title
// and time texts are the card's own and are drawn again only when they
// change. The pulse of the effects tick then costs a few image copies per
// card instead of strokes and thirteen text draws.
class CardLayers {
  public:
    void paint(QPainter& p, const CardLook& look);

    // Drops the images shared by every card.
    static void clear_shared();

  private:
    struct Text {
        QPixmap image;
        QPointF origin;
        QString text;
        QRgb color = 0;
        QSize card;
        qreal dpr = 0;
    };
    void ensure_icon(const CardLook& look);
    static void ensure_text(Text& t, const CardLook& look, bool title, const QString& text,
                            const QColor& color);

    QPixmap icon_;
    QPointF icon_at_;
    QSize icon_card_;
    qreal icon_dpr_ = 0;
    qint64 icon_key_ = -1;
    Text title_;
    Text time_;
};

}  // namespace velmora
