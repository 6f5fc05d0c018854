#pragma once

#include <QString>

namespace velmora {

// BASE/data when it can be written, else Velmora/data under APPDATA (or home); created.
// Throws std::runtime_error when even the fallback cannot be created.
QString _pick_data_dir(const QString& base);

// Creates the data subfolders and moves files of older layouts; never fails.
void _prepare_data_layout();

// Removes leftover logs from the data folder's root; failures are ignored.
void _remove_leftover_logs();

// `path` when free, else <stem>_<yyyyMMdd_HHmmss>[_n]<ext> in the same folder.
QString _unique_dest_path(const QString& path);

// Moves a regular file into dest_dir without overwriting anything; never fails.
void _move_file_if_exists(const QString& src, const QString& dest_dir,
                          const QString& dest_name = {});

// Merges a folder tree into dest without overwriting anything; never fails.
void _merge_dir_if_exists(const QString& src, const QString& dest);

// Creates ICON_DIR and SOUND_DIR (throws when it cannot) and refreshes the shipped sounds.
void ensure_dirs();

// Mirrors RES_BASE/<name> into BASE/<name> when the program runs from its packaged form.
void _copy_packaged_dir_to_base(const QString& name);

}  // namespace velmora
