#pragma once

#include "optimizer_helper/logger.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::optimizer {

class OsInterface;

// Where one run keeps its files.
struct AssignerPaths {
    std::filesystem::path data_dir;
    std::filesystem::path cache_dir;
    std::filesystem::path backup_dir;
    std::filesystem::path stop_file;
    std::filesystem::path lock_file;  // held by the one running copy
};

// How often the wait between ticks looks at the stop file and the parent, so
// that a stop request leaves the restore all the time the controller gives it.
inline constexpr int STOP_CHECK_MS = 100;

// `VELMORA_DATA_DIR` when set and not empty, else "data" under the base folder:
// the program's folder, or its parent when that folder is named "optimizer_helper".
AssignerPaths resolve_assigner_paths(const std::optional<std::filesystem::path>& env_data_dir,
                                     const std::filesystem::path& program_path);

// Creates the data folder with "cache" and "backup"; failures are ignored.
void create_assigner_folders(const AssignerPaths& paths);

// Whether any argument after the program name is "--headless" (trimmed, any case).
bool has_headless_argument(const std::vector<std::string>& arguments);
// Whether "--recover" is given: put back what an earlier run left, then end.
bool has_recover_argument(const std::vector<std::string>& arguments);

// The headless loop: one tick per poll interval until the stop file appears or
// `parent_gone` says the program that started this one has ended; then the
// clients get their own affinity and priority back, performance mode is
// undone and the stop file removed. A stop file found at
// the start is stale and removed, unless it holds "stop " + `stop_token`: then
// the request was written for this very run before it got going. `sleep_ms`
// waits (tests pass their own); both are looked at every STOP_CHECK_MS of the
// wait between ticks. Returns the exit status.
int run_headless(OsInterface& os, const AssignerPaths& paths, const std::function<void(int)>& sleep_ms,
                 const Logger& log = {}, const std::optional<std::string>& stop_token = std::nullopt,
                 const std::function<bool()>& parent_gone = {});

// The recovery alone: what a killed run left behind is put back. 0 when no
// backup is left afterwards, 2 when some restore failed (its backup is kept).
int run_recovery(OsInterface& os, const AssignerPaths& paths, const Logger& log = {});

}  // namespace velmora::optimizer
