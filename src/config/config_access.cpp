/*
 * Reduces a JSON value to true or false; null, zero and empty values give false.
 */
#include "config/config_access.h"

namespace velmora {

bool json_truthy(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0.0;
    if (v.is_string()) return !v.get<std::string>().empty();
    if (v.is_array() || v.is_object()) return !v.empty();
    return false;
}

}  // namespace velmora
