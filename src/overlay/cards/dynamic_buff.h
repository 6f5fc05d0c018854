#pragma once

#include "config/timer_records.h"
#include "overlay/cards/buff_widget.h"

namespace velmora {

// The hotkey timer: counts down from its full duration as soon as it is built
// and removes itself at zero (emitting `removed`). The view window sets
// `hotkey` right after construction and connects `removed`.
class DynamicBuff : public BuffWidget {
    Q_OBJECT
  public:
    explicit DynamicBuff(const HotkeyTimer& timer, QWidget* parent = nullptr);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Built at the first right click: thirty running cards need no thirty
    // styled menus in memory.
    void _ensure_menu() override;
};

}  // namespace velmora
