#pragma once

#include "config/timer_records.h"

#include <QString>
#include <vector>

namespace velmora {

// A named set of hotkey timers (an entry of `dynamic_presets`). A preset
// record holds only these two fields; others are dropped when it is repaired.
struct HotkeyPreset {
    QString id;
    QString name;
    std::vector<KeyedHotkeyTimer> timers;
};

// A hotkey-timer map in its stored order, and back.
std::vector<KeyedHotkeyTimer> hotkey_timers_from_json(const Json& map);
Json hotkey_timers_to_json(const std::vector<KeyedHotkeyTimer>& timers);

}  // namespace velmora
