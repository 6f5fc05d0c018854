#pragma once

#include <QColor>
#include <QLabel>

namespace velmora {

// A label whose text is filled and outlined (readable over any game scene).
class OutlineLabel : public QLabel {
    Q_OBJECT
  public:
    explicit OutlineLabel(const QString& text = {}, QWidget* parent = nullptr);

    // Outline alpha is forced to 160.
    void set_colors(const QColor& fill, const QColor& outline = QColor("#000000"),
                    int outline_width = 1);

    QColor fill_color() const { return fill_; }
    QColor outline_color() const { return outline_; }
    int outline_width() const { return width_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor fill_{"#ffffff"};
    QColor outline_{"#000000"};
    int width_ = 2;
};

}  // namespace velmora
