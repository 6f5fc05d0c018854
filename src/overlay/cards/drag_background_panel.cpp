#include "overlay/cards/drag_background_panel.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <QVBoxLayout>

#include "overlay/cards/card_painting.h"

namespace velmora {

QWidget* make_card_container(QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setAttribute(Qt::WA_TranslucentBackground);
    w->setAutoFillBackground(false);
    w->setStyleSheet(QStringLiteral("QWidget{background: transparent;}"));
    return w;
}

DragBackgroundPanel::DragBackgroundPanel(QWidget* overlay) : QWidget(overlay) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    content = make_card_container(this);
    layout->addWidget(content);
}

void DragBackgroundPanel::paintEvent(QPaintEvent* event) {
    const QRegion region = uncovered_region(this, event->region());
    if (region.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(card_backdrop_color());
    // Only the part asked for, in bands of a few lines: a card's second tick
    // then fills its own square, and no fill is big enough for Qt to hand it
    // to worker threads, whose wake-ups cost far more than the fill itself.
    // Whole-pixel cuts keep every pixel as one fill of the frame draws it.
    constexpr int BAND = 24;
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    for (const QRect& dirty : region) {
        const QRect area = dirty.intersected(rect());
        for (int y = area.top(); y <= area.bottom(); y += BAND) {
            const QRect band(area.left(), y, area.width(), std::min(BAND, area.bottom() + 1 - y));
            const QRectF part = frame.intersected(QRectF(band));
            if (!part.isEmpty()) p.drawRect(part);
        }
    }
}

}  // namespace velmora
