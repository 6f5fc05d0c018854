#pragma once

#include "optimizer_helper/os_interface.h"

#include <string>

namespace velmora::optimizer::win32 {

// The assigner's system calls on Windows: Toolhelp snapshots, process
// affinity and priority, the debug privilege, the processor-core query,
// powercfg from the system folder (bounded in time) and HKEY_LOCAL_MACHINE.
class Win32Os : public OsInterface {
public:
    Win32Os() = default;
    explicit Win32Os(int powercfg_timeout_ms) : powercfg_timeout_ms_(powercfg_timeout_ms) {}

    std::optional<std::vector<ProcessEntry>> list_processes() override;
    OpenResult open_process(uint32_t pid, uint32_t access) override;
    bool enable_debug_privilege() override;

    CoreQueryResult query_processor_cores(uint8_t* buffer, uint32_t& length) override;
    uint32_t logical_processor_count() override;

    CommandResult run_powercfg(const std::vector<std::string>& args) override;
    bool is_power_scheme_name(const std::string& text) const override;
    std::optional<bool> high_performance_offered() override;

    std::optional<std::vector<std::string>> registry_subkeys(const std::string& path) override;
    RegRead registry_read(const std::string& path, const std::string& name) override;
    std::string registry_write_dword(const std::string& path, const std::string& name, uint32_t value) override;
    bool registry_delete_value(const std::string& path, const std::string& name) override;

private:
    int powercfg_timeout_ms_ = 15000;
};

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& wide);

// Full path of powercfg.exe in the system folder: never searched for elsewhere.
std::wstring powercfg_path();

}  // namespace velmora::optimizer::win32
