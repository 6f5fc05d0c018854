#pragma once

#include "config/json.h"

namespace velmora {

// The default configuration in file order (a fresh copy each call).
Json DEFAULT_CFG();

// One key of DEFAULT_CFG (null for a key it does not hold).
const Json& default_cfg_value(const char* key);
// The default of a whole-number or text key of DEFAULT_CFG.
int default_cfg_int(const char* key);
QString default_cfg_text(const char* key);

// Defaults of a click-timer record, in field order.
Json default_fixed_record_fields();

inline constexpr const char* DEFAULT_UPDATE_BASE_URL = "https://update.velmora-app.net/update/";

}  // namespace velmora
