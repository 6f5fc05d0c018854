#pragma once

#include <QFrame>

namespace velmora {

class OutlineLabel;

// The small floating notice naming the current mode ("⏸ 일시정지", "💬 채팅모드",
// "▶ 재개됨"). The view window creates one per notice, places and deletes it.
class PauseToastPopup : public QFrame {
    Q_OBJECT
  public:
    explicit PauseToastPopup(QWidget* parent = nullptr);

    // Shows the text in its mode colour and fits the popup to it.
    void set_text(const QString& text);
    OutlineLabel* label() const { return label_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    OutlineLabel* label_ = nullptr;
};

// Fill colour of a toast text: chat blue, resume green, otherwise pause red.
QString toast_fill_color(const QString& text);

}  // namespace velmora
