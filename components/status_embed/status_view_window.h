#pragma once

#include <QWidget>

#include "integration/status_component.h"

class QLabel;

namespace velmora::status_embed {

// The small always-on-top window that floats over the game with the tracking state.
class StatusViewWindow : public QWidget, public StatusView {
    Q_OBJECT
  public:
    explicit StatusViewWindow(platform::Desktop* desktop);

    void show_view(quint64 owner_hwnd) override;
    void hide() override { QWidget::hide(); }
    void close() override { QWidget::close(); }
    bool is_visible() const override { return isVisible(); }
    quint64 native_handle() override { return quint64(winId()); }

    void set_state_text(const QString& text);

  private:
    platform::Desktop* desktop_;
    QLabel* text_;
};

}  // namespace velmora::status_embed
