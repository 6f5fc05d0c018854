#pragma once

#include <map>
#include <string>

// What each file of a release archive must hold, read from the archive's own
// bytes. Qt-free: the updater checks every unpacked file against the archive
// whose hash the publisher signed, just before it copies the file.
namespace velmora::zip_digest {

// SHA-256 (lower-case hex) of every plain file in the zip `bytes`, by its name
// with "/" between parts. Links, devices, unsafe or repeated names refuse the
// archive. Returns the reason, or an empty text.
std::string file_hashes(const std::string& bytes, std::map<std::string, std::string>& out);

}  // namespace velmora::zip_digest
