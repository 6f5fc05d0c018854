#pragma once

#include <optional>
#include <string>

namespace velmora::optimizer {

class OsInterface;

// The scheme named by "/getactivescheme" output: trimmed, after the first ":",
// first word; nothing when empty. Undecodable bytes are dropped.
std::optional<std::string> parse_active_scheme_output(const std::string& raw);

// The active scheme, or nothing when the tool is missing, hangs, fails or
// prints something that does not name a scheme.
std::optional<std::string> get_current_power_scheme_guid(OsInterface& os);

// Activates `scheme`; false for an empty name or when the tool does not report success.
bool set_active_power_scheme(OsInterface& os, const std::string& scheme);

}  // namespace velmora::optimizer
