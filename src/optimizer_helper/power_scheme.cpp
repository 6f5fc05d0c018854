#include "optimizer_helper/power_scheme.h"

#include "optimizer_helper/os_interface.h"
#include "optimizer_helper/text_utils.h"

namespace velmora::optimizer {

std::optional<std::string> parse_active_scheme_output(const std::string& raw) {
    std::string text = trim(valid_utf8(raw));
    const size_t colon = text.find(':');
    if (colon != std::string::npos) text = trim(text.substr(colon + 1));
    const size_t blank = text.find_first_of(" \t\r\n\f\v");
    const std::string word = text.substr(0, blank);
    if (word.empty()) return std::nullopt;
    return word;
}

std::optional<std::string> get_current_power_scheme_guid(OsInterface& os) {
    const CommandResult r = os.run_powercfg({"/getactivescheme"});
    if (!r.started || r.timed_out || r.exit_code != 0) return std::nullopt;
    auto scheme = parse_active_scheme_output(r.output);
    if (!scheme || !os.is_power_scheme_name(*scheme)) return std::nullopt;
    return scheme;
}

bool set_active_power_scheme(OsInterface& os, const std::string& scheme) {
    if (scheme.empty()) return false;
    const CommandResult r = os.run_powercfg({"/setactive", scheme});
    return r.started && !r.timed_out && r.exit_code == 0;
}

}  // namespace velmora::optimizer
