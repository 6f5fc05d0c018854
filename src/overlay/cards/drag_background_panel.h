#pragma once

#include <QWidget>

namespace velmora {

// Paints the view window's translucent backdrop and holds the card container
// `content` (which the view window replaces on every layout rebuild).
class DragBackgroundPanel : public QWidget {
    Q_OBJECT
  public:
    explicit DragBackgroundPanel(QWidget* overlay);

    QWidget* content = nullptr;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A fresh transparent card container, as the panel and the view window use it.
QWidget* make_card_container(QWidget* parent);

}  // namespace velmora
