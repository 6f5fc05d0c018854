#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

namespace velmora::magnifier {

// A translucent layer over the game's client area on which the player drags
// out the area to enlarge. Escape or a drag without size cancels; the result
// is clipped to the client area and given in client pixels.
class SelectionLayer : public QWidget {
    Q_OBJECT
  public:
    // `client` is the client area in logical screen coordinates; `pixel_ratio`
    // turns logical into client pixels.
    SelectionLayer(const QRect& client, qreal pixel_ratio);

    // The part of a dragged rectangle (layer coordinates) that becomes the
    // area; empty when nothing usable remains.
    QRect area_for_drag(const QPoint& from, const QPoint& to) const;

    static constexpr int MIN_SIDE = 2;

  signals:
    void selected(const QRect& client_pixels);
    void cancelled();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void finish(const QRect& area);

    qreal ratio_;
    bool dragging_ = false;
    bool done_ = false;
    QPoint from_;
    QPoint to_;
};

}  // namespace velmora::magnifier
