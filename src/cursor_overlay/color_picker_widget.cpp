#include "cursor_overlay/color_picker_widget.h"

#include "base/rounding.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace velmora {

ColorPickerWidget::ColorPickerWidget(QWidget* parent) : QWidget(parent) {
    setMinimumSize(180, 180);
}

void ColorPickerWidget::set_color(const QColor& color) {
    if (!color.isValid()) return;
    int h = 0, s = 0, v = 0;
    color.getHsv(&h, &s, &v);
    hue_ = h < 0 ? 110 : h;
    saturation_ = s;
    value_ = v;
    update();
}

QColor ColorPickerWidget::current_color() const {
    return QColor::fromHsv(hue_, saturation_, value_, 255);
}

void ColorPickerWidget::take_position(const QPoint& pos) {
    const int x = std::clamp(pos.x(), 0, std::max(0, width() - 1));
    const int y = std::clamp(pos.y(), 0, std::max(0, height() - 1));
    hue_ = round_half_even(double(x) / std::max(1, width() - 1) * 359.0);
    saturation_ = round_half_even(double(height() - 1 - y) / std::max(1, height() - 1) * 255.0);
    update();
    emit colorChanged(current_color());
}

void ColorPickerWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragging_ = true;
    take_position(event->position().toPoint());
}

void ColorPickerWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QWidget::mouseMoveEvent(event);
    take_position(event->position().toPoint());
}

void ColorPickerWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
}

void ColorPickerWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient hues(0, 0, width(), 0);
    hues.setColorAt(0.0, QColor(255, 0, 0));
    hues.setColorAt(0.17, QColor(255, 255, 0));
    hues.setColorAt(0.33, QColor(0, 255, 0));
    hues.setColorAt(0.5, QColor(0, 255, 255));
    hues.setColorAt(0.67, QColor(0, 0, 255));
    hues.setColorAt(0.83, QColor(255, 0, 255));
    hues.setColorAt(1.0, QColor(255, 0, 0));
    p.fillRect(rect(), hues);
    QLinearGradient white(0, 0, 0, height());
    white.setColorAt(0.0, QColor(255, 255, 255, 0));
    white.setColorAt(1.0, QColor(255, 255, 255, 255));
    p.fillRect(rect(), white);

    const int span_x = std::max(1, width() - 1);
    const int span_y = std::max(1, height() - 1);
    const int mx = round_half_even(hue_ / 359.0 * span_x);
    const int my = round_half_even((1.0 - saturation_ / 255.0) * span_y);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPoint(mx, my), 6, 6);
}

}  // namespace velmora
