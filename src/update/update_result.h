#pragma once

#include <filesystem>
#include <string>

// What the updater has to tell the player when an install did not go through;
// the next start of the program shows it once. Qt-free for the updater.
namespace velmora::update_result {

struct Result {
    std::string version;  // the version that failed, when known
    std::string text;     // what to tell the player (UTF-8); empty: nothing to tell
};

void write(const std::filesystem::path& program_dir, const Result& result);
// What the updater left, removed as it is read.
Result take(const std::filesystem::path& program_dir);

}  // namespace velmora::update_result
