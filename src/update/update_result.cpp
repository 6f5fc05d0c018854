#include "update/update_result.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace velmora::update_result {

namespace {
std::filesystem::path result_path(const std::filesystem::path& dir) {
    return dir / ".velmora_update_result";
}
constexpr std::size_t MAX_TEXT = 8192;
}  // namespace

// The first line is the version, the rest the text.
void write(const std::filesystem::path& program_dir, const Result& result) {
    std::string version = result.version.substr(0, 64);
    for (char& c : version)
        if (c == '\n' || c == '\r') c = ' ';
    std::ofstream(result_path(program_dir), std::ios::binary | std::ios::trunc)
        << version << '\n' << result.text.substr(0, MAX_TEXT);
}

Result take(const std::filesystem::path& program_dir) {
    std::string all;
    {
        std::ifstream in(result_path(program_dir), std::ios::binary);
        if (!in) return {};
        all.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code ec;
    std::filesystem::remove(result_path(program_dir), ec);
    const std::size_t nl = all.find('\n');
    if (nl == std::string::npos) return {};
    return {all.substr(0, nl), all.substr(nl + 1, MAX_TEXT)};
}

}  // namespace velmora::update_result
