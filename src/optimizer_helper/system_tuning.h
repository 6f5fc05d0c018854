#pragma once

#include "optimizer_helper/logger.h"
#include "optimizer_helper/tuning_backups.h"

#include <optional>
#include <string>

namespace velmora::optimizer {

class OsInterface;

// Performance mode: the high-performance power scheme and the fast-ping TCP
// values, each recorded (in memory and on disk) before it is changed so that
// a normal stop, or the next run after a kill, puts the system back.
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
    void restore_fast_ping_from_backup();

private:
    void restore_entry(const std::string& path, const FastPingEntry& e);

    OsInterface& os_;
    TuningBackups backups_;
    Logger log_;
    bool performance_on_ = false;
    std::optional<std::string> previous_scheme_;
    FastPingBackup fast_ping_backup_;
};

}  // namespace velmora::optimizer
