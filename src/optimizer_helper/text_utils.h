#pragma once

#include <cstdint>
#include <string>

namespace velmora::optimizer {

// Blanks (ASCII white space) removed from both ends.
std::string trim(const std::string& text);
// ASCII-only lower case, enough for executable names.
std::string ascii_lower(const std::string& text);
// `raw` with every byte that is not part of a valid UTF-8 sequence dropped.
std::string valid_utf8(const std::string& raw);
// Text from a file the user can write, made fit for one log line.
std::string printable(const std::string& text);

}  // namespace velmora::optimizer
