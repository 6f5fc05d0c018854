#include "overlay/cards/drag_background_panel.h"

#include <QPainter>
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

void DragBackgroundPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(card_backdrop_color());
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace velmora
