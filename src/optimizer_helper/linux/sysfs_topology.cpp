#include "optimizer_helper/linux/sysfs_topology.h"

#include "optimizer_helper/atomic_file.h"
#include "optimizer_helper/text_utils.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <system_error>

namespace velmora::optimizer::linux_os {

namespace {

void put_le(std::vector<uint8_t>& out, size_t at, uint64_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) out[at + i] = uint8_t(value >> (8 * i));
}

std::string read_text(const std::filesystem::path& p) { return trim(read_whole_file(p).value_or("")); }

// The number at the start of a list item; trailing text is ignored as the kernel never writes any.
std::optional<int> leading_int(const std::string& text) {
    const std::string t = trim(text);
    const char* first = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
    int value = 0;
    const auto [end, ec] = std::from_chars(first, t.data() + t.size(), value);
    if (ec != std::errc() || end == first) return std::nullopt;
    return value;
}

}  // namespace

std::vector<int> parse_cpu_list(const std::string& text) {
    std::vector<int> cpus;
    size_t pos = 0;
    const std::string t = trim(text);
    while (pos < t.size()) {
        size_t comma = t.find(',', pos);
        if (comma == std::string::npos) comma = t.size();
        const std::string item = trim(t.substr(pos, comma - pos));
        pos = comma + 1;
        if (item.empty()) continue;
        const size_t dash = item.find('-');
        const std::optional<int> first = leading_int(item.substr(0, dash));
        const std::optional<int> last = dash == std::string::npos ? first : leading_int(item.substr(dash + 1));
        if (!first || !last) continue;
        for (int c = *first; c <= *last && c - *first < 4096; ++c) {
            if (c >= 0) cpus.push_back(c);
        }
    }
    std::sort(cpus.begin(), cpus.end());
    cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
    return cpus;
}

std::vector<SysfsCore> read_sysfs_cores(const std::filesystem::path& sysfs_root) {
    const std::filesystem::path cpu_dir = sysfs_root / "devices" / "system" / "cpu";
    std::set<int> online;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(cpu_dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 4 || name.compare(0, 3, "cpu") != 0 ||
            name.find_first_not_of("0123456789", 3) != std::string::npos) {
            continue;
        }
        const std::string state = read_text(entry.path() / "online");
        if (state == "0") continue;  // absent means always online (cpu0 usually)
        online.insert(std::stoi(name.substr(3)));
    }
    // Intel hybrid parts list their fast and efficient CPUs separately.
    const std::vector<int> fast = parse_cpu_list(read_text(sysfs_root / "devices" / "cpu_core" / "cpus"));
    const std::set<int> fast_set(fast.begin(), fast.end());

    std::vector<SysfsCore> cores;
    std::set<std::vector<int>> seen;
    for (int cpu : online) {
        const auto topo = cpu_dir / ("cpu" + std::to_string(cpu)) / "topology";
        std::vector<int> siblings = parse_cpu_list(read_text(topo / "thread_siblings_list"));
        if (siblings.empty()) siblings = {cpu};
        if (!seen.insert(siblings).second) continue;
        cores.push_back({siblings, fast_set.count(cpu) ? 1 : 0});
    }
    return cores;
}

std::vector<uint8_t> encode_core_records(const std::vector<SysfsCore>& cores) {
    std::vector<uint8_t> out;
    for (const SysfsCore& core : cores) {
        std::map<int, uint64_t> masks;  // processor group -> mask
        for (int c : core.cpus) masks[c / 64] |= uint64_t{1} << (c % 64);
        const size_t size = 8 + 24 + 16 * masks.size();
        const size_t at = out.size();
        out.resize(at + size, 0);
        put_le(out, at, 0, 4);  // RelationProcessorCore
        put_le(out, at + 4, size, 4);
        out[at + 8] = core.cpus.size() > 1 ? 1 : 0;  // LTP_PC_SMT
        out[at + 9] = uint8_t(core.eff);
        put_le(out, at + 8 + 22, masks.size(), 2);
        size_t m = at + 8 + 24;
        for (const auto& [group, mask] : masks) {
            put_le(out, m, mask, 8);
            put_le(out, m + 8, uint64_t(group), 2);
            m += 16;
        }
    }
    return out;
}

}  // namespace velmora::optimizer::linux_os
