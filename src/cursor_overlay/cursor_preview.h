#pragma once

#include "cursor_overlay/cursor_style.h"

#include <QWidget>

#include <optional>

namespace velmora {

// A still drawing of the highlight: the arrow as it is, the ring scaled into
// the widget (ring sizes 20-120 from 24 pixels up to the widget less 24).
class CursorPreview : public QWidget {
    Q_OBJECT
  public:
    explicit CursorPreview(QWidget* parent = nullptr);

    void set_style(std::optional<int> size = std::nullopt,
                   std::optional<int> thickness = std::nullopt,
                   std::optional<QColor> color = std::nullopt,
                   std::optional<int> alpha = std::nullopt,
                   std::optional<bool> use_image_cursor = std::nullopt);
    const CursorStyle& cursor_style() const { return style_; }
    // The square the ring is drawn into at the current size.
    QRect ring_box() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    CursorStyle style_;
};

}  // namespace velmora
