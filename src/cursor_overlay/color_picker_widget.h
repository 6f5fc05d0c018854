#pragma once

#include <QColor>
#include <QWidget>

namespace velmora {

// Hue across, saturation up: a field to pick the highlight's colour by dragging.
class ColorPickerWidget : public QWidget {
    Q_OBJECT
  public:
    explicit ColorPickerWidget(QWidget* parent = nullptr);

    // Takes hue, saturation and value (an undefined hue becomes 110); an
    // invalid colour is ignored.
    void set_color(const QColor& color);
    // HSV of the three fields, opaque.
    QColor current_color() const;
    int hue() const { return hue_; }
    int saturation() const { return saturation_; }
    int value() const { return value_; }

  signals:
    void colorChanged(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void take_position(const QPoint& pos);

    int hue_ = 110;
    int saturation_ = 135;
    int value_ = 255;
    bool dragging_ = false;
};

}  // namespace velmora
