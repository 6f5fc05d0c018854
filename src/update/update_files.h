#pragma once

#include <QString>

namespace velmora {

struct UpdateFiles {
    QString new_program;  // the new program executable
    QString updater;      // the updater program
    QString error;        // the player-facing reason when one of them is missing
};

// Walks `extracted` from the top (a folder's own files in listed order before its
// subfolders) for the new program and the updater. On Windows the program is the
// first file named `program_name` (the running executable's name, any case), or
// else the first ".exe" that is not "updater.exe"; elsewhere the first file
// named `program_name`. The updater is the first "updater.exe" / "updater".
UpdateFiles find_update_files(const QString& extracted, const QString& program_name,
                              bool windows_names);

}  // namespace velmora

namespace velmora {
// Removes "velmora_update_*" folders in `temp_root` last changed more than
// `min_age_ms` before `now_ms`. On Windows the updater cannot delete its own
// running executable, so its folder is cleared by a later check instead.
void remove_stale_update_folders(const QString& temp_root, qint64 now_ms, qint64 min_age_ms);
}  // namespace velmora
