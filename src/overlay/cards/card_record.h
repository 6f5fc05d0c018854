#pragma once

#include <QString>

#include "config/json.h"

namespace velmora {

// A record field as text, or default_value when absent or null.
QString record_text(const Json& record, const char* key, const QString& default_value);
// A record field as a whole number, or default_value when absent or not a number.
int record_int(const Json& record, const char* key, int default_value);

}  // namespace velmora
