#include "config/stored_fields.h"

#include "config/record_fields.h"

#include <cmath>
#include <limits>

namespace velmora {

int stored_int(const Json& obj, const char* key, int default_value) {
    return record_int(obj, key, default_value);
}

std::int64_t stored_int64(const Json& obj, const char* key, std::int64_t default_value) {
    const std::optional<double> v = record_real(obj, key);
    if (!v) return default_value;
    // 2^63 itself does not fit; everything below it does.
    constexpr double limit = 9.2233720368547748e18;
    const double whole = std::trunc(*v);
    if (whole >= limit) return std::numeric_limits<std::int64_t>::max();
    if (whole <= -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(whole);
}

double stored_real(const Json& obj, const char* key, double default_value) {
    return record_real(obj, key).value_or(default_value);
}

bool stored_flag(const Json& obj, const char* key, bool default_value) {
    return record_flag(obj, key, default_value);
}

QString stored_text(const Json& obj, const char* key, const QString& default_value) {
    return record_text(obj, key, default_value);
}

void write_int(Json& obj, const char* key, int value, int default_value) {
    if (stored_int(obj, key, default_value) != value) obj[key] = value;
}

void write_int64(Json& obj, const char* key, std::int64_t value, std::int64_t default_value) {
    if (stored_int64(obj, key, default_value) != value) obj[key] = value;
}

void write_real(Json& obj, const char* key, double value, double default_value) {
    if (stored_real(obj, key, default_value) != value) obj[key] = value;
}

void write_flag(Json& obj, const char* key, bool value, bool default_value) {
    if (stored_flag(obj, key, default_value) != value) obj[key] = value;
}

void write_text(Json& obj, const char* key, const QString& value, const QString& default_value) {
    if (stored_text(obj, key, default_value) != value) obj[key] = ss(value);
}

}  // namespace velmora
