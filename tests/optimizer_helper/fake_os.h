#pragma once

// A scriptable stand-in for the operating system: processes, affinity and
// priority, the core query, the power tool and a registry held in memory.

#include "optimizer_helper/os_interface.h"

#include <map>
#include <set>
#include <stdexcept>

namespace velmora::optimizer::testing {

// Thrown by a FakeOs whose operation budget ran out: plays a kill at that moment.
struct Killed : std::runtime_error {
    Killed() : std::runtime_error("killed") {}
};

struct FakeProcessState {
    std::string exe_name;
    std::optional<uint64_t> mask = uint64_t{0xFFFFFFFFFFFFFFFF};
    int affinity_writes = 0;
    bool priority_raised = false;
    int32_t priority = 0x20;  // a Win32 class: normal
    uint64_t start_time = 1;  // a new process with the same id gets another
    bool ended = false;       // ended, yet still held open by someone
    bool settings_unreadable = false;
    uint32_t restore_error = 0;
    int restores = 0;
    uint32_t affinity_error = 0;
    uint32_t priority_error = 0;
    uint32_t open_error = 0;          // every open fails with it
    bool needs_debug_privilege = false;  // opens fail with 5 until the privilege is on
};

using FakeRegistry = std::map<std::string, std::map<std::string, RegValue>>;

class FakeOs : public OsInterface {
public:
    std::map<uint32_t, FakeProcessState> processes;
    bool snapshot_fails = false;
    bool snapshot_throws = false;  // once

    std::vector<uint8_t> core_buffer;
    uint32_t core_query_error = 0;  // returned by the sizing call when not 0
    uint32_t cpu_count = 4;

    bool grant_debug_privilege = true;
    int debug_privilege_attempts = 0;
    bool debug_enabled = false;

    // Power tool.
    bool powercfg_missing = false;
    bool powercfg_hangs = false;
    std::string active_scheme = "381b4222-f694-41f0-9685-ff5bb260df2e";
    std::optional<std::string> getactive_output;  // overrides the normal output
    bool setactive_fails = false;
    bool power_supported = true;
    std::optional<bool> high_performance;  // what "is it offered" answers; nothing: cannot tell
    std::vector<std::vector<std::string>> powercfg_calls;

    FakeRegistry registry;             // key path -> values
    std::vector<std::string> subkey_order;  // under the interfaces key, in enumeration order
    std::set<std::string> unreadable_keys;
    std::set<std::string> write_failing_keys;
    std::set<std::string> delete_failing_keys;  // values there cannot be deleted (read-only)

    // Every call is one operation; at 0 the next throws Killed. -1: unlimited.
    int operations_left = -1;

    void spend() {
        if (operations_left < 0) return;
        if (operations_left == 0) throw Killed();
        --operations_left;
    }

    void add_interface(const std::string& name, std::map<std::string, RegValue> values) {
        subkey_order.push_back(name);
        registry[interface_path(name)] = std::move(values);
    }
    static std::string interface_path(const std::string& name) {
        return "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\" + name;
    }

    std::optional<std::vector<ProcessEntry>> list_processes() override {
        spend();
        if (snapshot_throws) {
            snapshot_throws = false;
            throw std::runtime_error("snapshot broke");
        }
        if (snapshot_fails) return std::nullopt;
        std::vector<ProcessEntry> list;
        for (const auto& [pid, p] : processes) list.push_back({pid, p.exe_name});
        return list;
    }

    OpenResult open_process(uint32_t pid, uint32_t) override;
    bool enable_debug_privilege() override {
        ++debug_privilege_attempts;
        debug_enabled = grant_debug_privilege;
        return debug_enabled;
    }

    CoreQueryResult query_processor_cores(uint8_t* buffer, uint32_t& length) override {
        if (core_query_error) return {false, core_query_error};
        if (core_buffer.empty()) return {false, 1};
        if (!buffer || length < core_buffer.size()) {
            length = uint32_t(core_buffer.size());
            return {false, ERROR_INSUFFICIENT_BUFFER_CODE};
        }
        std::copy(core_buffer.begin(), core_buffer.end(), buffer);
        length = uint32_t(core_buffer.size());
        return {true, 0};
    }
    uint32_t logical_processor_count() override { return cpu_count; }

    CommandResult run_powercfg(const std::vector<std::string>& args) override {
        spend();
        powercfg_calls.push_back(args);
        if (powercfg_missing) return {};
        if (powercfg_hangs) return {true, true, -1, ""};
        if (args.size() == 1 && args[0] == "/getactivescheme") {
            return {true, false, 0,
                    getactive_output.value_or("Power Scheme GUID: " + active_scheme + "  (Balanced)\r\n")};
        }
        if (args.size() == 2 && args[0] == "/setactive") {
            if (setactive_fails) return {true, false, 1, ""};
            active_scheme = args[1];
            return {true, false, 0, ""};
        }
        return {true, false, 1, ""};
    }
    bool is_power_scheme_name(const std::string& text) const override {
        return text.size() == 36 && text[8] == '-' && text[13] == '-' &&
               text.find_first_not_of("0123456789abcdefABCDEF-") == std::string::npos;
    }
    bool has_power_schemes() override { return power_supported; }
    std::optional<bool> high_performance_offered() override { return high_performance; }

    std::optional<std::vector<std::string>> registry_subkeys(const std::string& path) override {
        spend();
        if (path != "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces") return std::nullopt;
        std::vector<std::string> present;  // a key removed from the registry is no longer listed
        for (const std::string& name : subkey_order) {
            if (registry.count(interface_path(name))) present.push_back(name);
        }
        return present;
    }
    RegRead registry_read(const std::string& path, const std::string& name) override {
        spend();
        const auto key = registry.find(path);
        if (key == registry.end() || unreadable_keys.count(path)) return {};
        const auto value = key->second.find(name);
        if (value == key->second.end()) return {true, std::nullopt};
        return {true, value->second};
    }
    std::string registry_write_dword(const std::string& path, const std::string& name, uint32_t v) override {
        spend();
        const auto key = registry.find(path);
        if (key == registry.end()) return "키 없음 (err=2)";
        if (write_failing_keys.count(path)) return "쓰기 거부 (err=5)";
        key->second[name] = RegValue{RegType::Dword, v, {}};
        return "";
    }
    bool registry_delete_value(const std::string& path, const std::string& name) override {
        spend();
        const auto key = registry.find(path);
        if (key == registry.end() || delete_failing_keys.count(path)) return false;
        return key->second.erase(name) > 0;
    }
};

class FakeProcess : public OsProcess {
public:
    FakeProcess(FakeOs& os, uint32_t pid) : os_(os), pid_(pid) {}
    std::optional<uint64_t> affinity_mask() override {
        os_.spend();
        return state().mask;
    }
    uint32_t set_affinity_mask(uint64_t mask) override {
        os_.spend();
        if (state().affinity_error) return state().affinity_error;
        state().mask = mask;
        ++state().affinity_writes;
        return 0;
    }
    uint32_t set_priority_above_normal() override {
        os_.spend();
        if (state().priority_error) return state().priority_error;
        state().priority_raised = true;
        state().priority = 0x8000;
        return 0;
    }
    std::optional<uint64_t> start_time() override {
        os_.spend();
        return state().start_time;
    }
    bool has_ended() override {
        os_.spend();
        return state().ended;
    }
    std::optional<ProcessSettings> settings() override {
        os_.spend();
        if (state().settings_unreadable || !state().mask) return std::nullopt;
        ProcessSettings s{{}, state().priority};
        for (int c = 0; c < 64; ++c) {
            if (*state().mask & (uint64_t{1} << c)) s.cpus.push_back(c);
        }
        return s;
    }
    uint32_t restore_settings(const ProcessSettings& s) override {
        os_.spend();
        if (state().restore_error) return state().restore_error;
        uint64_t mask = 0;
        for (int c : s.cpus) mask |= c < 64 ? uint64_t{1} << c : 0;
        state().mask = mask;
        state().priority = s.priority;
        ++state().restores;
        return 0;
    }

private:
    FakeProcessState& state() { return os_.processes.at(pid_); }
    FakeOs& os_;
    uint32_t pid_;
};

inline OpenResult FakeOs::open_process(uint32_t pid, uint32_t) {
    spend();
    const auto it = processes.find(pid);
    if (it == processes.end()) return {nullptr, 87};
    if (it->second.open_error) return {nullptr, it->second.open_error};
    if (it->second.needs_debug_privilege && !debug_enabled) return {nullptr, ERROR_ACCESS_DENIED_CODE};
    return {std::make_unique<FakeProcess>(*this, pid), 0};
}

inline RegValue dword(uint32_t v) { return {RegType::Dword, v, {}}; }
inline RegValue sz(const std::string& s) { return {RegType::String, 0, {s}}; }
inline RegValue multi_sz(std::vector<std::string> s) { return {RegType::MultiString, 0, std::move(s)}; }

}  // namespace velmora::optimizer::testing
