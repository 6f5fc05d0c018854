#pragma once

#include <QString>

namespace velmora {

// Whether a key of dynamic_buffs names the same combination as toggle_key; false on failure.
bool has_toggle_conflict(const QString& toggle_key);

// When hotkeys_toggle_key is set and collides with a hotkey-timer key, puts it
// back to "Pause" and saves; returns false in that case, true otherwise.
bool ensure_no_toggle_conflict();

}  // namespace velmora
