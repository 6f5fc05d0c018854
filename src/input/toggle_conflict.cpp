#include "input/toggle_conflict.h"

#include "config/config_owner.h"
#include "base/hotkey_string.h"

namespace velmora {

bool has_toggle_conflict(const QString& toggle_key) {
    const QString wanted = normalize_hotkey_string(toggle_key);
    if (wanted.isEmpty()) return false;
    for (const KeyedHotkeyTimer& t : config().model().hotkey_timers)
        if (normalize_hotkey_string(t.key) == wanted) return true;
    return false;
}

bool ensure_no_toggle_conflict() {
    const QString toggle = config().model().hotkeys.toggle_key;
    if (toggle.trimmed().isEmpty() || !has_toggle_conflict(toggle)) return true;
    config().set_hotkeys_toggle_key(QStringLiteral("Pause"));
    return false;
}

}  // namespace velmora
