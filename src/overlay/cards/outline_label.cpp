#include "overlay/cards/outline_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

OutlineLabel::OutlineLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void OutlineLabel::set_colors(const QColor& fill, const QColor& outline, int outline_width) {
    fill_ = fill;
    outline_ = outline;
    outline_.setAlpha(160);
    width_ = outline_width;
    update();
}

QSize OutlineLabel::sizeHint() const {
    const int grow = 2 * width_ + 2;
    return QLabel::sizeHint() + QSize(grow, grow);
}

void OutlineLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRect br = QFontMetrics(font()).boundingRect(text());
    const qreal x = (width() - br.width()) / 2.0 - br.left();
    const qreal y = (height() - br.height()) / 2.0 - br.top();
    QPainterPath path;
    path.addText(QPointF(x, y), font(), text());
    p.setPen(QPen(outline_, width_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill_);
    p.drawPath(path);
}

}  // namespace velmora
