#pragma once

#include <QString>
#include <optional>

#include "config/json.h"

namespace velmora {

// How a timer record's fields are read, by the cards, the settings rows and
// the repair of hand-edited records alike.

// A record field as text, or default_value when absent or null.
QString record_text(const Json& record, const char* key, const QString& default_value);
// A record field as a number: a JSON number, or text that reads as one
// ("600", " 20.5 "). None when absent, unreadable or not finite.
std::optional<double> record_real(const Json& record, const char* key);
// record_real cut to a whole number. None when absent or unreadable.
std::optional<int> record_number(const Json& record, const char* key);
// record_number, or default_value when it gives none.
int record_int(const Json& record, const char* key, int default_value);
// A record's boolean field: absent gives the default, a stored value is read
// by its truth the way the key detectors read it.
bool record_flag(const Json& record, const char* key, bool default_value);
// Stores the field as a JSON integer: its readable value converted, an
// unreadable or missing one replaced by default_value. True when it changed.
bool repair_record_number(Json& record, const char* key, int default_value);

}  // namespace velmora
