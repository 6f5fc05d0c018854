#pragma once

#include "optimizer_helper/client_backups.h"
#include "optimizer_helper/logger.h"
#include "optimizer_helper/process_opener.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velmora::optimizer {

// Each game client's affinity and priority from before the assigner's first
// change, in memory and on disk, so that the end of a run, or the next run
// after a kill, gives them back. A client that has ended is skipped, and an
// id now held by another process is never touched. An original is dropped
// only once given back; one whose restore failed stays and is taken as the
// original again should that same process be assigned anew.
class ClientOriginals {
public:
    ClientOriginals(ProcessOpener& opener, const std::filesystem::path& backup_dir, Logger log);

    const ClientBackup& originals() const { return originals_; }
    const ClientBackups& backups() const { return backups_; }

    // Takes how `pid` is now, unless an original of this very process is held;
    // "" when one is held afterwards, else why not (then it must not be changed).
    std::string remember(uint32_t pid);
    // Drops the originals of clients that are not in `alive_pids` and have
    // truly ended: a failed snapshot lists none, yet the clients stay changed.
    void forget_ended(const std::vector<uint32_t>& alive_pids);
    // Gives every client its original back; true when nothing is left to restore.
    bool restore_all();
    // Restores what a killed earlier run left in the file.
    bool recover_stale();

private:
    enum class Identity { Same, Ended, Other, Unknown };
    // Whether `pid` is still the process of `original`; `error` says why not known.
    Identity identify(uint32_t pid, const ClientOriginal& original, std::unique_ptr<OsProcess>& process,
                      std::string& error);
    void save();

    ProcessOpener& opener_;
    ClientBackups backups_;
    Logger log_;
    ClientBackup originals_;
};

}  // namespace velmora::optimizer
