#include "optimizer_helper/core_groups.h"

#include "optimizer_helper/os_interface.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <tuple>

namespace velmora::optimizer {

namespace {

constexpr uint32_t RELATION_PROCESSOR_CORE = 0;
constexpr size_t RECORD_HEADER = 8;
constexpr size_t PROCESSOR_PART_MIN = 24;
constexpr size_t GROUP_AFFINITY_SIZE = 16;

template <typename T>
T read_le(const uint8_t* p) {
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(p[i]) << (8 * i));
    return value;
}

struct CoreEntry {
    int eff = 0;
    std::vector<int> cpus;
};

std::vector<CoreEntry> walk_core_records(const uint8_t* data, size_t length) {
    std::vector<CoreEntry> entries;
    size_t offset = 0;
    while (length - offset >= RECORD_HEADER) {
        const uint8_t* record = data + offset;
        const uint32_t relationship = read_le<uint32_t>(record);
        const uint32_t size = read_le<uint32_t>(record + 4);
        if (size == 0 || size > length - offset) break;
        const size_t part_offset = offset + RECORD_HEADER;
        if (relationship == RELATION_PROCESSOR_CORE && part_offset + PROCESSOR_PART_MIN <= length) {
            const uint8_t* part = data + part_offset;
            const int eff = part[1];
            const uint16_t group_count = read_le<uint16_t>(part + 22);
            const size_t record_end = offset + size;
            std::vector<int> cpus;
            for (size_t g = 0; g < group_count; ++g) {
                const size_t mask_at = part_offset + PROCESSOR_PART_MIN + g * GROUP_AFFINITY_SIZE;
                if (mask_at + GROUP_AFFINITY_SIZE > record_end) break;
                const uint64_t mask = read_le<uint64_t>(data + mask_at);
                const uint16_t group = read_le<uint16_t>(data + mask_at + 8);
                for (int bit = 0; bit < 64; ++bit) {
                    if (mask & (uint64_t{1} << bit)) cpus.push_back(int(group) * 64 + bit);
                }
            }
            std::sort(cpus.begin(), cpus.end());
            cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
            if (!cpus.empty()) entries.push_back({eff, std::move(cpus)});
        }
        offset += size;
    }
    return entries;
}

}  // namespace

std::vector<CpuGroup> groups_from_core_buffer(const uint8_t* data, size_t length) {
    std::vector<CoreEntry> entries = walk_core_records(data, length);
    std::stable_sort(entries.begin(), entries.end(), [](const CoreEntry& a, const CoreEntry& b) {
        return std::make_tuple(-a.eff, a.cpus.front()) < std::make_tuple(-b.eff, b.cpus.front());
    });
    std::vector<CpuGroup> groups;
    std::vector<std::pair<int, int>> singles;  // (eff, cpu)
    for (const CoreEntry& e : entries) {
        if (e.cpus.size() >= 2) {
            groups.push_back({e.cpus, e.eff, "physical-core"});
        } else {
            singles.emplace_back(e.eff, e.cpus.front());
        }
    }
    std::sort(singles.begin(), singles.end(), [](const auto& a, const auto& b) {
        return std::make_tuple(-a.first, a.second) < std::make_tuple(-b.first, b.second);
    });
    for (size_t i = 0; i < singles.size(); i += 2) {
        if (i + 1 < singles.size()) {
            std::vector<int> cpus{singles[i].second, singles[i + 1].second};
            std::sort(cpus.begin(), cpus.end());
            groups.push_back({cpus, std::min(singles[i].first, singles[i + 1].first), "packed-singletons"});
        } else {
            groups.push_back({{singles[i].second}, singles[i].first, "packed-singletons"});
        }
    }
    return groups;
}

std::vector<CpuGroup> fallback_groups_by_pairs(uint32_t cpu_count) {
    const int n = std::max<int>(1, int(cpu_count));
    std::vector<CpuGroup> groups;
    for (int c = 0; c < n; c += 2) {
        std::vector<int> cpus{c};
        if (c + 1 < n) cpus.push_back(c + 1);
        groups.push_back({cpus, 0, "fallback-pair"});
    }
    return groups;
}

std::vector<CpuGroup> detect_processor_core_groups(OsInterface& os) {
    auto fallback = [&] {
        uint32_t n = os.logical_processor_count();
        if (n == 0) n = std::thread::hardware_concurrency();
        return fallback_groups_by_pairs(n);
    };
    uint32_t length = 0;
    const CoreQueryResult probe = os.query_processor_cores(nullptr, length);
    if (probe.ok || (probe.error != 0 && probe.error != ERROR_INSUFFICIENT_BUFFER_CODE) || length == 0) {
        return fallback();
    }
    std::vector<uint8_t> buffer(length);
    const CoreQueryResult full = os.query_processor_cores(buffer.data(), length);
    if (!full.ok) return fallback();
    std::vector<CpuGroup> groups =
        groups_from_core_buffer(buffer.data(), std::min<size_t>(length, buffer.size()));
    return groups.empty() ? fallback() : groups;
}

std::string join_cpus(const std::vector<int>& cpus) {
    std::string text;
    for (size_t i = 0; i < cpus.size(); ++i) {
        if (i) text += ',';
        text += std::to_string(cpus[i]);
    }
    return text;
}

}  // namespace velmora::optimizer
