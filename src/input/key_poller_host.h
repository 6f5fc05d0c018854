#pragma once

#include <QString>

namespace velmora {

// What the key poller reports presses to. The view window implements it; the
// poller never decides whether a press starts anything.
class KeyPollerHost {
  public:
    virtual ~KeyPollerHost() = default;

    // A hotkey-timer binding was pressed (normalised hotkey string).
    virtual void spawn_dynamic_slot(const QString& key_name) = 0;
    // The pause toggle key was pressed (already debounced by the poller).
    virtual void toggle_global_pause() = 0;
    // The status-track key was pressed.
    virtual void toggle_status_fixed_target() = 0;
    // Enter was pressed, whatever modifiers were held.
    virtual void notify_chat_enter_pressed() = 0;
};

}  // namespace velmora
