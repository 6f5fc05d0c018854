#include "config/config_access.h"

#include "config/config.h"
#include "config/presets.h"

#include <cmath>

namespace velmora {

double cfg_number(const QString& key, double default_value) {
    const auto it = CFG.find(ss(key));
    if (it == CFG.end() || !it->is_number()) return default_value;
    const double v = it->get<double>();
    return std::isfinite(v) ? v : default_value;
}

bool json_truthy(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0.0;
    if (v.is_string()) return !v.get<std::string>().empty();
    if (v.is_array() || v.is_object()) return !v.empty();
    return false;
}

bool cfg_bool(const QString& key, bool default_value) {
    const auto it = CFG.find(ss(key));
    return it == CFG.end() ? default_value : json_truthy(*it);
}

QString cfg_text(const QString& key, const QString& default_value) {
    const auto it = CFG.find(ss(key));
    if (it == CFG.end() || it->is_null()) return default_value;
    return json_as_text(*it);
}

bool hotkey_record_enabled(const QString& combo) {
    const auto buffs = CFG.find("dynamic_buffs");
    if (buffs == CFG.end() || !buffs->is_object()) return true;
    const auto record = buffs->find(ss(combo));
    if (record == buffs->end() || !record->is_object()) return true;
    const auto enabled = record->find("enabled");
    return enabled == record->end() || json_truthy(*enabled);
}

}  // namespace velmora
