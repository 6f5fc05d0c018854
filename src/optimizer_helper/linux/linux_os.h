#pragma once

#include "optimizer_helper/os_interface.h"

#include <filesystem>
#include <string>

namespace velmora::optimizer::linux_os {

// Game clients run under Wine: processes from /proc, affinity for every
// thread with sched_setaffinity, a raised nice value where permitted, CPU
// groups from sysfs and the power profile through powerprofilesctl. There is
// no registry, so the network tuning finds no interface and is skipped.
class LinuxOs : public OsInterface {
public:
    struct Options {
        std::filesystem::path sysfs_root = "/sys";
        std::filesystem::path proc_root = "/proc";
        std::string power_tool = "powerprofilesctl";
        int power_tool_timeout_ms = 10000;
    };

    LinuxOs();
    explicit LinuxOs(Options options);

    std::optional<std::vector<ProcessEntry>> list_processes() override;
    OpenResult open_process(uint32_t pid, uint32_t access) override;
    bool enable_debug_privilege() override { return false; }

    CoreQueryResult query_processor_cores(uint8_t* buffer, uint32_t& length) override;
    uint32_t logical_processor_count() override;

    CommandResult run_powercfg(const std::vector<std::string>& args) override;
    bool is_power_scheme_name(const std::string& text) const override;
    bool has_power_schemes() override;
    std::optional<bool> high_performance_offered() override;

    std::optional<std::vector<std::string>> registry_subkeys(const std::string&) override { return std::nullopt; }
    RegRead registry_read(const std::string&, const std::string&) override { return {}; }
    std::string registry_write_dword(const std::string&, const std::string&, uint32_t) override {
        return "no registry";
    }
    bool registry_delete_value(const std::string&, const std::string&) override { return false; }

private:
    Options options_;
    bool power_service_checked_ = false;
    bool power_service_ = false;
};

// Above normal: the nice value given to the clients' threads.
inline constexpr int RAISED_NICE = -5;

}  // namespace velmora::optimizer::linux_os
