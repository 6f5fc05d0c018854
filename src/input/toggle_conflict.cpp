#include "input/toggle_conflict.h"

#include "config/config.h"
#include "base/hotkey_string.h"

namespace velmora {

bool _has_toggle_conflict(const QString& toggle_key) {
    const QString wanted = normalize_hotkey_string(toggle_key);
    if (wanted.isEmpty()) return false;
    const auto it = CFG.find("dynamic_buffs");
    if (it == CFG.end() || !it->is_object()) return false;
    for (const auto& [key, record] : it->items()) {
        (void)record;
        if (normalize_hotkey_string(qs(key)) == wanted) return true;
    }
    return false;
}

bool _ensure_no_toggle_conflict() {
    const auto it = CFG.find("hotkeys_toggle_key");
    if (it == CFG.end() || !it->is_string()) return true;
    const QString toggle = qs(it->get<std::string>());
    if (toggle.trimmed().isEmpty() || !_has_toggle_conflict(toggle)) return true;
    CFG["hotkeys_toggle_key"] = "Pause";
    save_cfg_logged(CFG);
    return false;
}

}  // namespace velmora
