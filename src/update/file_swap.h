#pragma once

#include <filesystem>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Replacing an installed program folder with a new one so that an interruption
// at any point leaves a runnable program: every replaced file is backed up and
// every step is written to a journal before it happens. Qt-free, because the
// updater program uses it too.
namespace velmora::file_swap {

namespace fs = std::filesystem;

// Where the journal and backups of an install in progress live, inside `target`.
fs::path state_dir(const fs::path& target);
// Where the program unpacks a release for the updater, inside `target`: only
// the rights that may change the program folder may change what is installed.
fs::path staging_dir(const fs::path& target);

// Copies every file under `source` over `target`. Names that are unsafe on any
// system, and anything under data/ or the state folder, are refused before the
// first change. On any failure every file is put back and the reason is
// returned (saying what could not be put back yet); an empty text means success.
// `last` (relative to `source`) is installed after every other file: with the
// program executable there, an interrupted install always leaves the old
// executable, which undoes the rest when it starts. `after_file` runs after
// each installed file.
std::string install_tree(const fs::path& source, const fs::path& target, const fs::path& last = {},
                         const std::function<void(std::size_t files_done)>& after_file = {});

// Checks an install runs on the files it copies, so that what is installed is
// what the publisher signed even if the unpacked files changed after the check.
struct InstallChecks {
    // Every name (relative to the source, "/" between parts) before the first
    // change; returns the reason to refuse, or an empty text.
    std::function<std::string(const std::vector<std::string>& names)> names;
    // Each file's copy already inside the target under a temporary name, before
    // it takes its real name; returns the reason to refuse, or an empty text.
    std::function<std::string(const std::string& name, const fs::path& copy)> copied;
};

// The same without the commit: the journal and the backups stay until
// `commit` keeps the new files or `roll_back_interrupted` puts the old ones
// back, so the old version can return when the new one does not start.
std::string install_tree_uncommitted(const fs::path& source, const fs::path& target,
                                     const fs::path& last = {},
                                     const std::function<void(std::size_t files_done)>& after_file = {},
                                     const InstallChecks& checks = {});
// Keeps an uncommitted install for good and removes its backups.
std::string commit(const fs::path& target);

// The new program's word that it started well (its settings window is up),
// left in `target` while an install waits for it.
void report_healthy_start(const fs::path& target);
bool healthy_start_reported(const fs::path& target);
void forget_healthy_start(const fs::path& target);

// Puts back an install that was interrupted (a crash, a kill, a power cut) in
// `target`. Returns true when there was one to undo; `not_undone` gets what
// could not be put back, which stays journalled for the next attempt.
bool roll_back_interrupted(const fs::path& target, std::string* not_undone = nullptr);
// Whether an undo is still owed in `target`.
bool rollback_pending(const fs::path& target);

// The lock the updater holds on `target` for its whole run (the system drops
// it when the updater ends, even by a kill). Empty when someone holds it.
class InstallLock {
public:
    static std::unique_ptr<InstallLock> try_take(const fs::path& target);
    ~InstallLock();
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;

private:
    InstallLock() = default;
    std::intptr_t handle_ = -1;
};

// The start-up's undo of an interrupted install: only when no updater holds
// the lock, so a program started by hand never undoes a running install.
// Returns true when an install was undone.
bool roll_back_unless_installing(const fs::path& target);

}  // namespace velmora::file_swap
