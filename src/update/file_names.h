#pragma once

#include <string_view>

// Which relative names a release may install, Qt-free for the updater. The
// same rule guards unpacking, copying and undoing, so a name that gets in can
// always be put back.
namespace velmora::file_names {

// A relative path (UTF-8, "/" or "\" between parts, an optional final "/")
// that stays inside its folder and means the same file on Windows and Linux:
// no empty text, root, drive, "." or ".." part, no control character, no
// character Windows forbids (< > : " | ? *), no Windows device name (CON, NUL,
// COM1 ... with or without an extension) and no part ending in a dot or blank.
bool safe_relative_name(std::string_view path);

// Whether `path` (already safe) lies where an install never writes: the
// player's data/ and the update's own state, lock, result and file list.
bool reserved_for_the_installed_copy(std::string_view path);

}  // namespace velmora::file_names
