#pragma once

#include <filesystem>
#include <functional>
#include <string>

// Replacing an installed program folder with a new one so that an interruption
// at any point leaves a runnable program: every replaced file is backed up and
// every step is written to a journal before it happens. Qt-free, because the
// updater program uses it too.
namespace velmora::file_swap {

namespace fs = std::filesystem;

// Where the journal and backups of an install in progress live, inside `target`.
fs::path state_dir(const fs::path& target);

// Copies every file under `source` over `target`. On any failure every file is
// put back as it was and the reason is returned; an empty text means success.
// `last` (relative to `source`) is installed after every other file: with the
// program executable there, an interrupted install always leaves the old
// executable, which undoes the rest when it starts. `after_file` runs after
// each installed file.
std::string install_tree(const fs::path& source, const fs::path& target, const fs::path& last = {},
                         const std::function<void(std::size_t files_done)>& after_file = {});

// Puts back an install that was interrupted (a crash or a kill) in `target`.
// Returns true when there was one to undo.
bool roll_back_interrupted(const fs::path& target);

}  // namespace velmora::file_swap
