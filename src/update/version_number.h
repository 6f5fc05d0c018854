#pragma once

#include <array>
#include <string_view>

namespace velmora {

// Four numbers from a version text, Qt-free so the updater and the signing
// tool read versions exactly as the program does. Each piece of the text
// split at "." gives its leading digits: "2.3beta2" is 2.3 and "2.4.0-rc1" is
// 2.4.0, never 2.32 or 2.4.1.
std::array<long long, 4> parse_version_number(std::string_view text);

}  // namespace velmora
