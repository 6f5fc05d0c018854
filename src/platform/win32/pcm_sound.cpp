#include "platform/win32/pcm_sound.h"

#include <algorithm>
#include <cstring>

namespace velmora::platform::win32 {

namespace {

std::uint32_t le32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

std::uint16_t le16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint16_t(b[0] | b[1] << 8);
}

constexpr std::uint16_t FORMAT_PCM = 1;

}  // namespace

int PcmSound::length_ms() const {
    if (channels <= 0 || sample_rate <= 0) return 0;
    const auto frames = std::uint64_t(samples.size()) / std::uint64_t(channels);
    return int(frames * 1000 / std::uint64_t(sample_rate));
}

bool parse_pcm_wav(const std::vector<char>& bytes, PcmSound& out) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    PcmSound sound;
    bool have_format = false;
    for (std::size_t pos = 12; pos + 8 <= bytes.size();) {
        const char* chunk = bytes.data() + pos;
        // A writer that never went back to fill in a size leaves the rest of the file.
        const std::size_t size = std::min<std::size_t>(le32(chunk + 4), bytes.size() - pos - 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            const std::uint16_t tag = le16(chunk + 8);
            sound.channels = le16(chunk + 10);
            sound.sample_rate = int(le32(chunk + 12));
            const std::uint16_t bits = le16(chunk + 22);
            have_format = tag == FORMAT_PCM && bits == 16 && sound.channels > 0 && sound.sample_rate > 0;
            if (!have_format) return false;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_format) return false;
            sound.samples.resize(size / 2);
            std::memcpy(sound.samples.data(), chunk + 8, sound.samples.size() * 2);
            if (sound.samples.empty()) return false;
            out = std::move(sound);
            return true;
        }
        pos += 8 + size + (size & 1);
    }
    return false;
}

void scale_volume(PcmSound& sound, int volume_pct) {
    const int pct = std::clamp(volume_pct, 0, 100);
    if (pct == 100) return;
    for (auto& s : sound.samples) s = std::int16_t(int(s) * pct / 100);
}

}  // namespace velmora::platform::win32
