#pragma once

#include "optimizer_helper/client_originals.h"
#include "optimizer_helper/core_groups.h"
#include "optimizer_helper/logger.h"
#include "optimizer_helper/process_opener.h"
#include "optimizer_helper/system_tuning.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::optimizer {

inline constexpr const char* TARGET_PROCESS_NAME = "Ragexe.exe";
inline constexpr int POLL_INTERVAL_MS = 2000;

// Outcome of one affinity or priority change; `reason` is "already-set" when
// nothing had to be written, else the failure text.
struct ApplyResult {
    bool ok = false;
    std::string reason;
};

// Spreads the game clients over CPU groups, one client per group while free
// groups exist, and keeps their priority raised; owns the system tuning and
// the clients' originals, which it gives back when the run ends.
class AffinityAssigner {
public:
    // Detects the groups and recovers what a killed earlier run left behind.
    AffinityAssigner(OsInterface& os, std::filesystem::path backup_dir, Logger log);

    const std::vector<CpuGroup>& groups() const { return groups_; }
    const std::map<uint32_t, int>& assignments() const { return assignments_; }
    SystemTuning& tuning() { return tuning_; }
    const ClientOriginals& clients() const { return clients_; }

    void refresh_groups();
    std::string describe_groups() const;
    std::vector<int> get_group_loads() const;
    void cleanup_dead_assignments(const std::vector<uint32_t>& alive_pids);
    std::optional<int> choose_group_for_new_pid() const;
    ApplyResult apply_group_to_pid(uint32_t pid, int group_index);
    ApplyResult apply_priority_to_pid(uint32_t pid);
    void tick();
    std::string get_assignments_text() const;

    void enable_performance_mode() { tuning_.enable_performance_mode(); }
    void disable_performance_mode() { tuning_.disable_performance_mode(); }
    // Gives every client its affinity and priority from before the run back;
    // true when nothing is left to restore.
    bool restore_clients() { return clients_.restore_all(); }

    // Target processes by ascending id; empty when the snapshot fails.
    std::vector<uint32_t> list_target_pids();

private:
    OsInterface& os_;
    Logger log_;
    ProcessOpener opener_;
    std::vector<CpuGroup> groups_;
    std::map<uint32_t, int> assignments_;
    SystemTuning tuning_;
    ClientOriginals clients_;
};

// The affinity mask of a group: bits of its CPUs below 64.
uint64_t group_mask(const CpuGroup& group);

}  // namespace velmora::optimizer
