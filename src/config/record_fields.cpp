#include "config/record_fields.h"

#include <cmath>
#include <limits>

#include "config/config_access.h"
#include "config/presets.h"

namespace velmora {

QString record_text(const Json& record, const char* key, const QString& default_value) {
    if (!record.is_object()) return default_value;
    const auto it = record.find(key);
    if (it == record.end() || it->is_null()) return default_value;
    return json_as_text(*it);
}

std::optional<double> record_real(const Json& record, const char* key) {
    if (!record.is_object()) return std::nullopt;
    const auto it = record.find(key);
    if (it == record.end()) return std::nullopt;
    double v = 0;
    if (it->is_number()) {
        v = it->get<double>();
    } else if (it->is_string()) {
        bool ok = false;
        v = qs(it->get<std::string>()).trimmed().toDouble(&ok);
        if (!ok) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int> record_number(const Json& record, const char* key) {
    const std::optional<double> real = record_real(record, key);
    if (!real) return std::nullopt;
    const double v = std::trunc(*real);
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

int record_int(const Json& record, const char* key, int default_value) {
    return record_number(record, key).value_or(default_value);
}

bool record_flag(const Json& record, const char* key, bool default_value) {
    if (!record.is_object()) return default_value;
    const auto it = record.find(key);
    return it == record.end() ? default_value : json_truthy(*it);
}

bool repair_record_number(Json& record, const char* key, int default_value) {
    if (!record.is_object()) return false;
    const int value = record_int(record, key, default_value);
    const auto it = record.find(key);
    if (it != record.end() && it->is_number_integer() && it->get<std::int64_t>() == value) return false;
    record[key] = value;
    return true;
}

}  // namespace velmora
