#pragma once

// What the assigner needs from the operating system. The logic above this
// interface is plain C++ so it runs and is tested on any machine; one backend
// per system (Win32, Linux) and a scriptable fake in the tests implement it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::optimizer {

// Access rights and error codes keep their Win32 values; other backends map onto them.
inline constexpr uint32_t PROCESS_QUERY_INFORMATION = 0x400;
inline constexpr uint32_t PROCESS_SET_INFORMATION = 0x200;
inline constexpr uint32_t ERROR_ACCESS_DENIED_CODE = 5;
// What opening a process id that no process holds gives.
inline constexpr uint32_t ERROR_INVALID_PARAMETER_CODE = 87;
inline constexpr uint32_t ERROR_INSUFFICIENT_BUFFER_CODE = 122;

struct ProcessEntry {
    uint32_t pid = 0;
    std::string exe_name;  // UTF-8 file name of the executable
};

// What the assigner changes on a process, as the system held it before.
struct ProcessSettings {
    std::vector<int> cpus;  // every CPU it may run on, ascending, those from 64 up too
    int32_t priority = 0;   // in the system's own terms: Win32 priority class, Linux nice value

    bool operator==(const ProcessSettings&) const = default;
};

// An opened process; closed when destroyed.
class OsProcess {
public:
    virtual ~OsProcess() = default;
    // When it started, in the system's own units: with the id it names one
    // process for good, since ids are reused. Nothing when it cannot be read.
    virtual std::optional<uint64_t> start_time() = 0;
    // Whether it has ended, while something still holds it open (or, on
    // Linux, its parent has not collected it yet).
    virtual bool has_ended() = 0;
    // Its affinity and priority now, or nothing when they cannot be read.
    virtual std::optional<ProcessSettings> settings() = 0;
    // Puts both back; 0 on success, else the first error code (87 for a
    // value the system would not take back from us).
    virtual uint32_t restore_settings(const ProcessSettings& settings) = 0;
    // The current affinity mask, or nothing when it cannot be read.
    virtual std::optional<uint64_t> affinity_mask() = 0;
    // 0 on success, else the system's error code.
    virtual uint32_t set_affinity_mask(uint64_t mask) = 0;
    // Raises the priority to above normal; 0 on success, else the error code.
    virtual uint32_t set_priority_above_normal() = 0;
};

struct OpenResult {
    std::unique_ptr<OsProcess> process;  // null when the open failed
    uint32_t error = 0;
};

// The raw processor-core query: fills `buffer` (may be null with length 0) and
// sets `length` to the bytes written or needed, like GetLogicalProcessorInformationEx.
struct CoreQueryResult {
    bool ok = false;
    uint32_t error = 0;
};

struct CommandResult {
    bool started = false;
    bool timed_out = false;
    int exit_code = -1;
    std::string output;  // standard output as raw bytes
};

enum class RegType { Dword, String, MultiString, Other };

struct RegValue {
    RegType type = RegType::Other;
    uint32_t dword = 0;
    std::vector<std::string> strings;  // String: one element; MultiString: each element

    bool operator==(const RegValue&) const = default;
};

struct RegRead {
    bool key_opened = false;
    std::optional<RegValue> value;  // nothing when the value is absent
};

class OsInterface {
public:
    virtual ~OsInterface() = default;

    // Every running process; nothing when the snapshot fails.
    virtual std::optional<std::vector<ProcessEntry>> list_processes() = 0;
    virtual OpenResult open_process(uint32_t pid, uint32_t access) = 0;
    // Enables the debug privilege; true only when it was granted.
    virtual bool enable_debug_privilege() = 0;

    virtual CoreQueryResult query_processor_cores(uint8_t* buffer, uint32_t& length) = 0;
    // Logical processors as the system reports them; 0 when unknown.
    virtual uint32_t logical_processor_count() = 0;

    // Runs the power-scheme tool with `args` ("/getactivescheme", "/setactive" NAME), bounded in time.
    virtual CommandResult run_powercfg(const std::vector<std::string>& args) = 0;
    // Whether a text read from the tool names a scheme (garbage must never be switched back to).
    virtual bool is_power_scheme_name(const std::string& text) const = 0;
    // False when the system has no power-scheme service at all.
    virtual bool has_power_schemes() { return true; }
    // Whether the high-performance scheme is offered at all; nothing when the
    // tool cannot tell.
    virtual std::optional<bool> high_performance_offered() { return std::nullopt; }

    // Registry under HKEY_LOCAL_MACHINE; paths use backslashes.
    virtual std::optional<std::vector<std::string>> registry_subkeys(const std::string& path) = 0;
    virtual RegRead registry_read(const std::string& path, const std::string& name) = 0;
    // Writes a REG_DWORD into an existing key; "" on success, else an error text.
    virtual std::string registry_write_dword(const std::string& path, const std::string& name,
                                             uint32_t value) = 0;
    virtual bool registry_delete_value(const std::string& path, const std::string& name) = 0;
};

}  // namespace velmora::optimizer
