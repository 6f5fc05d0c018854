#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace velmora::optimizer::linux_os {

// One physical core as the kernel describes it.
struct SysfsCore {
    std::vector<int> cpus;  // the thread siblings, ascending
    int eff = 0;            // 1 for the fast ("cpu_core") kind on hybrid processors, else 0
};

// Parses a kernel CPU list such as "0-3,8,10-11".
std::vector<int> parse_cpu_list(const std::string& text);

// The online CPUs' cores under `sysfs_root` (normally "/sys"), each core once.
std::vector<SysfsCore> read_sysfs_cores(const std::filesystem::path& sysfs_root);

// The cores encoded as RelationProcessorCore records, the layout the group
// detection walks, so one detection serves every system.
std::vector<uint8_t> encode_core_records(const std::vector<SysfsCore>& cores);

}  // namespace velmora::optimizer::linux_os
