#pragma once

#include "nearest_scaler.h"

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace velmora::magnifier {

// The enlarged view: frameless, always on top, never taking the focus. With
// Alt or Ctrl held a drag moves it, and a drag at its lower-right corner
// resizes it; the enlargement follows the width, the area's shape is kept.
class MagnifierDisplay : public QWidget {
    Q_OBJECT
  public:
    MagnifierDisplay();

    // The area's size in client pixels, so resizing keeps its shape.
    void set_area_size(const QSize& size) { area_size_ = size; }
    void set_frame(const QImage& frame);
    const QImage& frame() const { return frame_; }
    bool dragging() const { return mode_ != Mode::None; }
    // Logical size for a zoom, at the given logical-per-client-pixel ratio.
    QSize size_for_zoom(double zoom, qreal pixel_ratio) const;

    static constexpr int GRIP = 16;

  signals:
    // A drag ended: the display's new top-left (logical) and zoom.
    void placed_by_user(const QPoint& top_left, double zoom);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    enum class Mode { None, Move, Resize };
    double zoom_for_width(int width) const;
    bool paint_in_place(QPainter& painter);

    QImage frame_;
    NearestScaler scaler_;
    QSize area_size_{1, 1};
    Mode mode_ = Mode::None;
    QPoint press_global_;
    QRect press_geometry_;
};

}  // namespace velmora::magnifier
