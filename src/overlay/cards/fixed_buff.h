#pragma once

#include "config/timer_records.h"
#include "overlay/cards/buff_widget.h"

namespace velmora {

// The click timer: idle at 0:00 until clicked, counts down, returns to idle at
// zero. Never emits `removed`; the view window removes it with its record.
class FixedBuff : public BuffWidget {
    Q_OBJECT
  public:
    explicit FixedBuff(const ClickTimer& timer, QWidget* parent = nullptr);

    // "버프 해제": back to idle at once, silently.
    void deactivate();
    // "남은 시간 변경": asks for a new remaining time (duration unchanged).
    void change_remaining();
    // The part of change_remaining after the dialog was accepted with `text`.
    void apply_remaining_text(const QString& text);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace velmora
