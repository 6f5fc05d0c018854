#include "update/file_names.h"

#include <array>
#include <cctype>
#include <string>

namespace velmora::file_names {

namespace {
std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool device_name(std::string_view part) {
    // Windows opens the device for "nul" and for "nul.txt" alike.
    const std::string stem = lower_ascii(part.substr(0, part.find('.')));
    static const std::array<const char*, 4> plain{"con", "prn", "aux", "nul"};
    for (const char* d : plain)
        if (stem == d) return true;
    if (stem.size() == 4 && (stem.rfind("com", 0) == 0 || stem.rfind("lpt", 0) == 0) &&
        stem[3] >= '0' && stem[3] <= '9')
        return true;
    return stem == "conin$" || stem == "conout$";
}

bool safe_part(std::string_view part) {
    if (part.empty() || part == "." || part == "..") return false;
    for (const char ch : part) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) return false;
        if (std::string_view("<>:\"|?*").find(ch) != std::string_view::npos) return false;
    }
    if (part.back() == '.' || part.back() == ' ') return false;
    return !device_name(part);
}

template <typename F>
bool each_part(std::string_view path, F&& f) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find_first_of("/\\", start);
        if (!f(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)))
            return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}
}  // namespace

bool safe_relative_name(std::string_view path) {
    if (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
    if (path.empty()) return false;
    return each_part(path, [](std::string_view part) { return safe_part(part); });
}

bool reserved_for_the_installed_copy(std::string_view path) {
    const std::string first = lower_ascii(path.substr(0, path.find_first_of("/\\")));
    // The update's own bookkeeping sits beside the program as well.
    return first == "data" || first == ".velmora_update" || first == ".velmora_update.lock" ||
           first == ".velmora_update_result" || first == ".velmora_files" ||
           first == ".velmora_staging";
}

}  // namespace velmora::file_names
