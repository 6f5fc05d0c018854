#include "platform/win32/windows_command_line.h"

namespace velmora::platform::win32 {

std::wstring quote_windows_argument(const std::wstring& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            // Backslashes before a quote are escapes: double them, then escape the quote.
            out.append(backslashes * 2 + 1, L'\\');
            out += L'"';
        } else {
            out.append(backslashes, L'\\');
            out += c;
        }
        backslashes = 0;
    }
    // Trailing backslashes would otherwise escape the closing quote.
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

std::wstring build_windows_command_line(const std::vector<std::wstring>& arguments) {
    std::wstring line;
    for (const auto& argument : arguments) {
        if (!line.empty()) line += L' ';
        line += quote_windows_argument(argument);
    }
    return line;
}

}  // namespace velmora::platform::win32
