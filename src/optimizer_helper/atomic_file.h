#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velmora::optimizer {

// Writes `content` to a temporary file beside `path`, forces it to the disk and
// swaps it in, so a crash leaves either the old file or the new one.
bool write_file_atomic(const std::filesystem::path& path, const std::string& content);

// The whole file, or nothing when it cannot be read.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

// Removes a file; false only when it exists and could not be removed.
bool remove_file(const std::filesystem::path& path);

bool file_exists(const std::filesystem::path& path);

}  // namespace velmora::optimizer
