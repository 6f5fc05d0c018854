#include "magnifier_display.h"

#include "magnifier_settings.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora::magnifier {

MagnifierDisplay::MagnifierDisplay()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("HUD 돋보기"));
}

void MagnifierDisplay::set_frame(const QImage& frame) {
    frame_ = frame;
    update();
}

QSize MagnifierDisplay::size_for_zoom(double zoom, qreal pixel_ratio) const {
    return QSize(std::max(1, int(std::lround(area_size_.width() * zoom / pixel_ratio))),
                 std::max(1, int(std::lround(area_size_.height() * zoom / pixel_ratio))));
}

double MagnifierDisplay::zoom_for_width(int width) const {
    const double z = double(width) * devicePixelRatioF() / std::max(1, area_size_.width());
    return std::clamp(z, MagnifierSettings::MIN_ZOOM, MagnifierSettings::MAX_ZOOM);
}

void MagnifierDisplay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (frame_.isNull()) {
        p.fillRect(rect(), Qt::black);
    } else {
        // Nearest-pixel scaling keeps small HUD text sharp.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(rect(), frame_);
    }
    p.setPen(QColor(113, 231, 255, 150));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void MagnifierDisplay::mousePressEvent(QMouseEvent* event) {
    const Qt::KeyboardModifiers held = event->modifiers() & (Qt::AltModifier | Qt::ControlModifier);
    if (event->button() != Qt::LeftButton || !held) return;
    const QPoint at = event->position().toPoint();
    mode_ = (at.x() >= width() - GRIP && at.y() >= height() - GRIP) ? Mode::Resize : Mode::Move;
    press_global_ = event->globalPosition().toPoint();
    press_geometry_ = geometry();
}

void MagnifierDisplay::mouseMoveEvent(QMouseEvent* event) {
    if (mode_ == Mode::None) return;
    const QPoint delta = event->globalPosition().toPoint() - press_global_;
    if (mode_ == Mode::Move) {
        move(press_geometry_.topLeft() + delta);
        return;
    }
    const double zoom = zoom_for_width(press_geometry_.width() + delta.x());
    resize(size_for_zoom(zoom, devicePixelRatioF()));
}

void MagnifierDisplay::mouseReleaseEvent(QMouseEvent* event) {
    if (mode_ == Mode::None || event->button() != Qt::LeftButton) return;
    mode_ = Mode::None;
    emit placed_by_user(pos(), zoom_for_width(width()));
}

}  // namespace velmora::magnifier
