#pragma once

// Builds RelationProcessorCore buffers byte by byte, as the system lays them out.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::optimizer::testing {

struct CoreSpec {
    std::vector<std::pair<uint16_t, uint64_t>> masks;  // (processor group, mask)
    uint8_t eff = 0;
    uint32_t relationship = 0;
};

inline void put(std::vector<uint8_t>& b, size_t at, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + std::size_t(i)] = uint8_t(v >> (8 * i));
}

inline std::vector<uint8_t> core_buffer(const std::vector<CoreSpec>& cores) {
    std::vector<uint8_t> b;
    for (const CoreSpec& c : cores) {
        const std::size_t at = b.size();
        const std::size_t size = 8 + 24 + 16 * c.masks.size();
        b.resize(at + size, 0);
        put(b, at, c.relationship, 4);
        put(b, at + 4, size, 4);
        b[at + 9] = c.eff;
        put(b, at + 30, c.masks.size(), 2);
        for (std::size_t i = 0; i < c.masks.size(); ++i) {
            put(b, at + 32 + 16 * i, c.masks[i].second, 8);
            put(b, at + 40 + 16 * i, c.masks[i].first, 2);
        }
    }
    return b;
}

// A core of CPUs in processor group 0.
inline CoreSpec core(std::vector<int> cpus, uint8_t eff = 0) {
    uint64_t mask = 0;
    for (int c : cpus) mask |= uint64_t{1} << c;
    return {{{0, mask}}, eff, 0};
}

}  // namespace velmora::optimizer::testing
