#pragma once

#include <QString>

namespace velmora {

// The user's own data root: APPDATA (else home) on Windows; XDG_DATA_HOME
// (else ~/.local/share) elsewhere.
QString user_data_root();

// BASE/data when it can be written, else Velmora/data under user_data_root(); created.
// Throws std::runtime_error when even the fallback cannot be created.
QString pick_data_dir(const QString& base);

// The folder that holds the writable folders (data, icons, sounds): BASE when
// data_dir is BASE/data, else the parent of data_dir (the user's Velmora folder).
QString user_base_for(const QString& base, const QString& data_dir);

// Creates the data subfolders and moves files of older layouts; never fails.
void prepare_data_layout();

// Removes leftover logs from the data folder's root; failures are ignored.
void remove_leftover_logs();

// `path` when free, else <stem>_<yyyyMMdd_HHmmss>[_n]<ext> in the same folder.
QString unique_dest_path(const QString& path);

// Moves a regular file into dest_dir without overwriting anything; never fails.
void move_file_if_exists(const QString& src, const QString& dest_dir,
                          const QString& dest_name = {});

// Merges a folder tree into dest without overwriting anything; never fails.
void merge_dir_if_exists(const QString& src, const QString& dest);

// Creates ICON_DIR and SOUND_DIR (throws when it cannot) and refreshes the shipped sounds.
void ensure_dirs();

// Mirrors RES_BASE/<name> into USER_BASE/<name> (BASE unless the program
// folder is read-only) when the program runs from its packaged form.
void copy_packaged_dir_to_base(const QString& name);

// Copies the icons that ship beside the executable (BASE/icons) into ICON_DIR
// when that is the user's folder; files already there are kept.
void seed_user_icons();

}  // namespace velmora
