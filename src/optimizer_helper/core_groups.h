#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::optimizer {

class OsInterface;

// One group of logical CPUs a client is pinned to.
struct CpuGroup {
    std::vector<int> cpus;  // ascending; processor group * 64 + bit
    int eff = 0;            // efficiency class, higher is the faster kind of core
    std::string source;     // "physical-core", "packed-singletons" or "fallback-pair"

    bool operator==(const CpuGroup&) const = default;
};

// Groups from a RelationProcessorCore buffer (as GetLogicalProcessorInformationEx
// returns it): SMT cores unchanged, single-CPU cores packed two by two. Empty
// when the buffer holds no usable core.
std::vector<CpuGroup> groups_from_core_buffer(const uint8_t* data, size_t length);

// Pairs (0,1), (2,3), ... over `cpu_count` CPUs (at least one).
std::vector<CpuGroup> fallback_groups_by_pairs(uint32_t cpu_count);

// Queries the system and falls back to pairs when the query gives nothing usable.
std::vector<CpuGroup> detect_processor_core_groups(OsInterface& os);

// The CPUs joined by ",".
std::string join_cpus(const std::vector<int>& cpus);

}  // namespace velmora::optimizer
