#pragma once

#include <QString>

#include <string>

namespace velmora {

// The crash-safe write itself, on the calling thread: keeps a backup of a
// still-valid file at `backup_path` (none when empty), writes `text` to a temp
// file, flushes, forces it to the disk and renames it over `path`. The error
// text, empty on success; the old file is untouched on failure.
std::string write_json_text_now(const QString& path, const std::string& text,
                                const QString& backup_path);

}  // namespace velmora
