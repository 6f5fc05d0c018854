#include "cursor_overlay/value_slider_widget.h"

#include "base/rounding.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace velmora {

ValueSliderWidget::ValueSliderWidget(QWidget* parent) : QWidget(parent) {
    setFixedWidth(24);
    setMinimumHeight(180);
}

void ValueSliderWidget::set_value(int value) {
    value_ = std::clamp(value, 0, 255);
    update();
}

void ValueSliderWidget::set_base_color(const QColor& color) {
    base_ = color;
    update();
}

void ValueSliderWidget::take_position(const QPoint& pos) {
    const int y = std::clamp(pos.y(), 0, std::max(0, height() - 1));
    value_ = std::clamp(round_half_even((1.0 - double(y) / std::max(1, height() - 1)) * 255.0), 0,
                        255);
    update();
    emit valueChanged(value_);
}

void ValueSliderWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragging_ = true;
    take_position(event->position().toPoint());
}

void ValueSliderWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QWidget::mouseMoveEvent(event);
    take_position(event->position().toPoint());
}

void ValueSliderWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
}

void ValueSliderWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    int h = 0, s = 0, v = 0;
    base_.getHsv(&h, &s, &v);
    QLinearGradient bar(0, 0, 0, height());
    bar.setColorAt(0.0, QColor::fromHsv(h < 0 ? 110 : h, s, 255));
    bar.setColorAt(1.0, QColor(0, 0, 0));
    p.fillRect(rect(), bar);
    const int y = round_half_even((1.0 - value_ / 255.0) * std::max(1, height() - 1));
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(1, y, width() - 2, y);
}

}  // namespace velmora
