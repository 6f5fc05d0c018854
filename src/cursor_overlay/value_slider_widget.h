#pragma once

#include <QColor>
#include <QWidget>

namespace velmora {

// The brightness bar beside the colour field: full brightness at the top.
class ValueSliderWidget : public QWidget {
    Q_OBJECT
  public:
    explicit ValueSliderWidget(QWidget* parent = nullptr);

    // Clamped to 0-255.
    void set_value(int value);
    int value() const { return value_; }
    void set_base_color(const QColor& color);
    QColor base_color() const { return base_; }

  signals:
    void valueChanged(int value);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void take_position(const QPoint& pos);

    int value_ = 255;
    QColor base_ = QColor(120, 255, 80);
    bool dragging_ = false;
};

}  // namespace velmora
