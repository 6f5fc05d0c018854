#pragma once

#include "optimizer_helper/logger.h"
#include "optimizer_helper/tuning_backups.h"

#include <optional>
#include <string>

namespace velmora::optimizer {

class OsInterface;

// Performance mode: the high-performance power scheme and the fast-ping TCP
// values, each recorded (in memory and on disk) before it is changed so that
// a normal stop, or the next run after a kill, puts the system back. A backup
// is dropped only once its restore succeeded; what failed stays on disk and is
// taken as the original by the next switch-on, so the player's own settings
// are never replaced by tuned ones.
class SystemTuning {
public:
    SystemTuning(OsInterface& os, std::filesystem::path backup_dir, Logger log);

    bool is_performance_on() const { return performance_on_; }
    const std::optional<std::string>& previous_scheme() const { return previous_scheme_; }
    const FastPingBackup& fast_ping_backup() const { return fast_ping_backup_; }
    const TuningBackups& backups() const { return backups_; }

    void enable_performance_mode();
    void disable_performance_mode();
    void recover_stale_optimizer_state();
    void apply_fast_ping_with_backup();
    // True when nothing is left to restore.
    bool restore_fast_ping_from_backup();

    // Ticks skipped before the next switch-on attempt after failures.
    int attempts_on_hold() const { return ticks_to_skip_; }

private:
    bool restore_entry(const std::string& path, const FastPingEntry& e);
    bool delete_value(const std::string& path, const char* name, std::string& error);
    FastPingBackup stored_fast_ping();
    std::optional<std::string> stored_scheme();
    void switch_on_without_scheme();
    bool attempt_due();
    void note_failed_attempt();

    OsInterface& os_;
    TuningBackups backups_;
    Logger log_;
    bool performance_on_ = false;
    std::optional<std::string> previous_scheme_;
    FastPingBackup fast_ping_backup_;
    bool scheme_not_offered_ = false;
    int failed_attempts_ = 0;
    int ticks_to_skip_ = 0;
};

}  // namespace velmora::optimizer
