#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace velmora::updater {

// Checks the signed manifest the program left beside the unpacked release in
// `temp_folder` once more, just before anything is copied: the publisher's
// signature, this platform, a version newer than `installed_version`, not
// expired, and the archive it names. The archive is read once: `file_hashes`
// gets what each of its files holds, from the very bytes whose hash was
// checked. Returns the reason it is refused, or an empty text.
std::string check_staged_release(const std::filesystem::path& temp_folder,
                                 const std::string& installed_version, std::string& version,
                                 std::map<std::string, std::string>& file_hashes);

}  // namespace velmora::updater
