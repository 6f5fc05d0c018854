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
// first ".exe" that is not "updater.exe"; elsewhere the first file named
// `program_name` (the running executable's name) and the first named "updater".
UpdateFiles find_update_files(const QString& extracted, const QString& program_name,
                              bool windows_names);

}  // namespace velmora
