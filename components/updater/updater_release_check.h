#pragma once

#include <filesystem>
#include <string>

namespace velmora::updater {

// Checks the signed manifest the program left beside the unpacked release in
// `temp_folder` once more, just before anything is copied: the publisher's
// signature, this platform, a version newer than `installed_version`, not
// expired, and the archive it names. Returns the reason it is refused, or an
// empty text.
std::string check_staged_release(const std::filesystem::path& temp_folder,
                                 const std::string& installed_version, std::string& version);

}  // namespace velmora::updater
