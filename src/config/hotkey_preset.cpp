/*
 * Converts a hotkey-timer map to a vector of keyed records and back, keeping the order; anything
 * but an object gives an empty vector.
 */
#include "config/hotkey_preset.h"

namespace velmora {

std::vector<KeyedHotkeyTimer> hotkey_timers_from_json(const Json& map) {
    std::vector<KeyedHotkeyTimer> out;
    if (!map.is_object()) return out;
    for (auto it = map.begin(); it != map.end(); ++it)
        out.push_back({qs(it.key()), HotkeyTimer::from_json(it.value())});
    return out;
}

Json hotkey_timers_to_json(const std::vector<KeyedHotkeyTimer>& timers) {
    Json map = Json::object();
    for (const KeyedHotkeyTimer& t : timers) map[ss(t.key)] = t.timer.to_json();
    return map;
}

}  // namespace velmora
