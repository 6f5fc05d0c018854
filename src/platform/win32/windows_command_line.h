#pragma once

#include <string>
#include <vector>

namespace velmora::platform::win32 {

// One argument quoted so that CommandLineToArgvW (and the MSVC runtime) give it
// back unchanged: always wrapped in double quotes, embedded quotes escaped and
// backslashes doubled where they precede a quote or the closing quote.
std::wstring quote_windows_argument(const std::wstring& argument);

// The arguments quoted one by one and joined by single blanks.
std::wstring build_windows_command_line(const std::vector<std::wstring>& arguments);

}  // namespace velmora::platform::win32
