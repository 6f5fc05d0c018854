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

}  // namespace velmora
