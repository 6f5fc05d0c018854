#include "overlay/cards/card_record.h"

#include <cmath>
#include <limits>

#include "config/presets.h"

namespace velmora {

QString record_text(const Json& record, const char* key, const QString& default_value) {
    if (!record.is_object()) return default_value;
    const auto it = record.find(key);
    if (it == record.end() || it->is_null()) return default_value;
    return json_as_text(*it);
}

int record_int(const Json& record, const char* key, int default_value) {
    if (!record.is_object()) return default_value;
    const auto it = record.find(key);
    if (it == record.end()) return default_value;
    double v = 0;
    if (it->is_number()) {
        v = it->get<double>();
    } else if (it->is_string()) {
        bool ok = false;
        v = qs(it->get<std::string>()).trimmed().toDouble(&ok);
        if (!ok) return default_value;
    } else {
        return default_value;
    }
    if (!std::isfinite(v)) return default_value;
    v = std::trunc(v);
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace velmora
