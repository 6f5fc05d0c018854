#pragma once

#include "config/json.h"

#include <QString>

#include <cstdint>

namespace velmora {

// Reading one field of a stored object (the configuration or a record) into
// a plain value, and writing a value back into it. A value goes back only when
// the stored one reads differently, so an untouched field keeps its stored
// spelling ("600", 1.0, a missing key) and the file changes only where a
// setting did.

// Whole numbers: a number or numeric text, cut (record_number).
int stored_int(const Json& obj, const char* key, int default_value);
// Whole numbers too large for int (times in seconds since 1970).
std::int64_t stored_int64(const Json& obj, const char* key, std::int64_t default_value);
// Numbers: a number or numeric text (record_real).
double stored_real(const Json& obj, const char* key, double default_value);
// Flags: absent gives the default, any stored value by its truth (json_truthy).
bool stored_flag(const Json& obj, const char* key, bool default_value);
// Text: absent or null gives the default, numbers and booleans spelled out.
QString stored_text(const Json& obj, const char* key, const QString& default_value);

void write_int(Json& obj, const char* key, int value, int default_value);
void write_int64(Json& obj, const char* key, std::int64_t value, std::int64_t default_value);
void write_real(Json& obj, const char* key, double value, double default_value);
void write_flag(Json& obj, const char* key, bool value, bool default_value);
void write_text(Json& obj, const char* key, const QString& value, const QString& default_value);

}  // namespace velmora
