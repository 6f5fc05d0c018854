#include "magnifier_display.h"

#include "magnifier_settings.h"

#include <QMouseEvent>
#include <QPaintEngine>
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

namespace {
const QColor EDGE(113, 231, 255, 150);

// A thin frame blended over the picture's outermost pixels. Drawn by hand:
// Qt spreads even a one-pixel column over its thread pool.
void blend_edge(QImage& image) {
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0) return;
    const quint32 a = quint32(EDGE.alpha()), keep = 255 - a;
    const quint32 r = quint32(EDGE.red()) * a, g = quint32(EDGE.green()) * a, b = quint32(EDGE.blue()) * a;
    auto blend = [&](quint32& px) {
        px = 0xff000000u | (((qRed(px) * keep + r) / 255) << 16) | (((qGreen(px) * keep + g) / 255) << 8) |
             ((qBlue(px) * keep + b) / 255);
    };
    uchar* const base = image.bits();
    const qsizetype stride = image.bytesPerLine();
    auto* top = reinterpret_cast<quint32*>(base);
    auto* bottom = reinterpret_cast<quint32*>(base + (h - 1) * stride);
    for (int x = 0; x < w; ++x) {
        blend(top[x]);
        if (h > 1) blend(bottom[x]);
    }
    for (int y = 1; y < h - 1; ++y) {
        auto* line = reinterpret_cast<quint32*>(base + y * stride);
        blend(line[0]);
        if (w > 1) blend(line[w - 1]);
    }
}
}  // namespace

// The picture is written straight into the image the painter paints on where
// that is the whole window (the backing store on X11 and Windows, or a grab):
// no second image and no blit, which Qt would spread over a thread pool for a
// picture this size.
bool MagnifierDisplay::paint_in_place(QPainter& painter) {
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return false;
    auto* image = static_cast<QImage*>(device);
    const qreal dpr = devicePixelRatioF();
    if (image->size() != QSize(int(std::lround(width() * dpr)), int(std::lround(height() * dpr)))) return false;
    if (!scaler_.scale_into(frame_, *image)) return false;
    blend_edge(*image);
    return true;
}

void MagnifierDisplay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (frame_.isNull()) {
        p.fillRect(rect(), Qt::black);
        p.setPen(EDGE);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        return;
    }
    if (paint_in_place(p)) return;
    const qreal dpr = devicePixelRatioF();
    QImage& picture =
        scaler_.scale(frame_, QSize(int(std::lround(width() * dpr)), int(std::lround(height() * dpr))), dpr);
    blend_edge(picture);
    p.drawImage(QPoint(0, 0), picture);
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
