#include "optimizer_helper/linux/linux_os.h"

#include "optimizer_helper/atomic_file.h"
#include "optimizer_helper/linux/command_runner.h"
#include "optimizer_helper/linux/sysfs_topology.h"
#include "optimizer_helper/text_utils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace velmora::optimizer::linux_os {

namespace {

bool is_number(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// The executable name of argv[0], split at '/' and '\' (Wine shows "C:\...\Ragexe.exe").
std::string image_name(const std::filesystem::path& proc_dir) {
    std::string cmdline = read_whole_file(proc_dir / "cmdline").value_or("");
    const size_t end = cmdline.find('\0');
    if (end != std::string::npos) cmdline.resize(end);
    const size_t cut = cmdline.find_last_of("/\\");
    std::string name = trim(cut == std::string::npos ? cmdline : cmdline.substr(cut + 1));
    if (name.empty()) name = trim(read_whole_file(proc_dir / "comm").value_or(""));
    return name;
}

// Field `n` (3 or more) of /proc/<pid>/stat. The name before it (in
// parentheses) may hold blanks and ')', so counting starts after its last ')'.
std::string stat_field(const std::filesystem::path& proc_dir, int n) {
    const std::string stat = read_whole_file(proc_dir / "stat").value_or("");
    const size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) return {};
    size_t pos = name_end + 1;
    for (int field = 3; field <= n; ++field) {
        pos = stat.find_first_not_of(' ', pos);
        if (pos == std::string::npos) return {};
        const size_t end = std::min(stat.find(' ', pos), stat.size());
        if (field == n) return trim(stat.substr(pos, end - pos));
        pos = end;
    }
    return {};
}

// Field 22: the start in clock ticks after boot.
std::optional<uint64_t> start_ticks(const std::filesystem::path& proc_dir) {
    const std::string ticks = stat_field(proc_dir, 22);
    if (!is_number(ticks) || ticks.size() > 19) return std::nullopt;
    return std::stoull(ticks);
}

class LinuxProcess : public OsProcess {
public:
    LinuxProcess(pid_t pid, std::filesystem::path proc_dir)
        : pid_(pid), proc_dir_(proc_dir), task_dir_(std::move(proc_dir) / "task") {}

    std::optional<uint64_t> start_time() override { return start_ticks(proc_dir_); }
    // Field 3, the state: a zombie has ended; a process gone altogether reads empty.
    bool has_ended() override {
        const std::string state = stat_field(proc_dir_, 3);
        return state.empty() || state == "Z" || state == "X";
    }

    // The main thread's, which the others share unless someone set them apart.
    std::optional<ProcessSettings> settings() override {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(pid_, sizeof set, &set) != 0) return std::nullopt;
        ProcessSettings s;
        for (int c = 0; c < CPU_SETSIZE; ++c) {
            if (CPU_ISSET(c, &set)) s.cpus.push_back(c);
        }
        errno = 0;
        s.priority = getpriority(PRIO_PROCESS, id_t(pid_));
        if (errno != 0) return std::nullopt;
        return s;
    }

    uint32_t restore_settings(const ProcessSettings& s) override {
        if (s.cpus.empty() || s.priority < -20 || s.priority > 19) return ERROR_INVALID_PARAMETER_CODE;
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : s.cpus) {
            if (c < 0 || c >= CPU_SETSIZE) return ERROR_INVALID_PARAMETER_CODE;
            CPU_SET(c, &set);
        }
        const uint32_t affinity = for_each_thread([&](pid_t tid) { return sched_setaffinity(tid, sizeof set, &set) == 0; });
        const uint32_t priority =
            for_each_thread([&](pid_t tid) { return setpriority(PRIO_PROCESS, id_t(tid), s.priority) == 0; });
        return affinity ? affinity : priority;
    }

    std::optional<uint64_t> affinity_mask() override {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(pid_, sizeof set, &set) != 0) return std::nullopt;
        uint64_t mask = 0;
        for (int c = 0; c < 64; ++c) {
            if (CPU_ISSET(c, &set)) mask |= uint64_t{1} << c;
        }
        return mask;
    }

    uint32_t set_affinity_mask(uint64_t mask) override {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c = 0; c < 64; ++c) {
            if (mask & (uint64_t{1} << c)) CPU_SET(c, &set);
        }
        return for_each_thread([&](pid_t tid) { return sched_setaffinity(tid, sizeof set, &set) == 0; });
    }

    uint32_t set_priority_above_normal() override {
        return for_each_thread([](pid_t tid) {
            errno = 0;
            const int current = getpriority(PRIO_PROCESS, id_t(tid));
            if (errno == 0 && current <= RAISED_NICE) return true;
            return setpriority(PRIO_PROCESS, id_t(tid), RAISED_NICE) == 0;
        });
    }

private:
    // Applies `op` to every thread; a thread that ended meanwhile is not an
    // error. 0 when every live thread took it, else the first errno.
    template <typename Op>
    uint32_t for_each_thread(Op op) {
        std::vector<pid_t> tids;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(task_dir_, ec)) {
            const std::string name = entry.path().filename().string();
            if (is_number(name)) tids.push_back(pid_t(std::stol(name)));
        }
        if (tids.empty()) tids.push_back(pid_);
        uint32_t first_error = 0;
        bool any = false;
        for (pid_t tid : tids) {
            if (op(tid)) {
                any = true;
            } else if (errno != ESRCH && first_error == 0) {
                first_error = uint32_t(errno);
            }
        }
        if (first_error == 0 && !any) first_error = ESRCH;
        return first_error;
    }

    pid_t pid_;
    std::filesystem::path proc_dir_;
    std::filesystem::path task_dir_;
};

}  // namespace

LinuxOs::LinuxOs() : LinuxOs(Options{}) {}
LinuxOs::LinuxOs(Options options) : options_(std::move(options)) {}

std::optional<std::vector<ProcessEntry>> LinuxOs::list_processes() {
    std::error_code ec;
    std::filesystem::directory_iterator it(options_.proc_root, ec);
    if (ec) return std::nullopt;
    std::vector<ProcessEntry> processes;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (!is_number(name)) continue;
        processes.push_back({uint32_t(std::stoul(name)), image_name(entry.path())});
    }
    return processes;
}

OpenResult LinuxOs::open_process(uint32_t pid, uint32_t) {
    const auto dir = options_.proc_root / std::to_string(pid);
    if (pid == 0 || !file_exists(dir)) return {nullptr, ERROR_INVALID_PARAMETER_CODE};
    return {std::make_unique<LinuxProcess>(pid_t(pid), dir), 0};
}

CoreQueryResult LinuxOs::query_processor_cores(uint8_t* buffer, uint32_t& length) {
    const std::vector<uint8_t> records = encode_core_records(read_sysfs_cores(options_.sysfs_root));
    if (records.empty()) return {false, 1};
    if (!buffer || length < records.size()) {
        length = uint32_t(records.size());
        return {false, ERROR_INSUFFICIENT_BUFFER_CODE};
    }
    std::memcpy(buffer, records.data(), records.size());
    length = uint32_t(records.size());
    return {true, 0};
}

uint32_t LinuxOs::logical_processor_count() {
    size_t n = 0;
    for (const SysfsCore& core : read_sysfs_cores(options_.sysfs_root)) n += core.cpus.size();
    if (n == 0) n = size_t(std::max(0L, sysconf(_SC_NPROCESSORS_ONLN)));
    return uint32_t(n);
}

// The power-scheme tool's two uses mapped onto power-profiles-daemon profiles.
CommandResult LinuxOs::run_powercfg(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "/getactivescheme") {
        return run_command({options_.power_tool, "get"}, options_.power_tool_timeout_ms);
    }
    if (args.size() == 2 && args[0] == "/setactive") {
        const std::string profile = args[1] == "SCHEME_MIN" ? "performance" : args[1];
        return run_command({options_.power_tool, "set", profile}, options_.power_tool_timeout_ms);
    }
    return {};
}

// The service's profiles are these three; nothing else is ever stored or switched to.
bool LinuxOs::is_power_scheme_name(const std::string& text) const {
    return text == "power-saver" || text == "balanced" || text == "performance";
}

// "list" names each offered profile at the start of a line, followed by ":".
std::optional<bool> LinuxOs::high_performance_offered() {
    const CommandResult r = run_command({options_.power_tool, "list"}, options_.power_tool_timeout_ms);
    if (!r.started || r.timed_out || r.exit_code != 0) return std::nullopt;
    size_t pos = 0;
    while (pos < r.output.size()) {
        size_t end = r.output.find('\n', pos);
        if (end == std::string::npos) end = r.output.size();
        std::string line = trim(r.output.substr(pos, end - pos));
        if (!line.empty() && line.front() == '*') line = trim(line.substr(1));
        if (line == "performance:") return true;
        pos = end + 1;
    }
    return false;
}

// The tool alone is not enough: without its daemon every call fails.
bool LinuxOs::has_power_schemes() {
    if (!power_service_checked_) {
        power_service_checked_ = true;
        power_service_ = !find_program(options_.power_tool).empty() &&
                         run_command({options_.power_tool, "get"}, options_.power_tool_timeout_ms).exit_code == 0;
    }
    return power_service_;
}

}  // namespace velmora::optimizer::linux_os
