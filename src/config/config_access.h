#pragma once

#include "config/json.h"

#include <QString>

namespace velmora {

// Readers of CFG keys that never throw: a missing key gives the default, other
// values are read the way a hand-edited file most plausibly means them.
double cfg_number(const QString& key, double default_value);
// Booleans as they are; numbers true when non-zero; strings when non-empty; null false.
bool cfg_bool(const QString& key, bool default_value);
QString cfg_text(const QString& key, const QString& default_value = {});
// The truth of any JSON value by the same rules.
bool json_truthy(const Json& v);
// Whether the hotkey timer under `combo` may start: a missing `dynamic_buffs`,
// record or `enabled` counts as enabled; a stored value is read by json_truthy.
// Keys and wheel ask the same question, so they must answer it alike.
bool hotkey_record_enabled(const QString& combo);

}  // namespace velmora
