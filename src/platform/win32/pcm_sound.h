#pragma once

// Decoded sound as 16-bit PCM, and what can be done to it without the system.

#include <cstdint>
#include <vector>

namespace velmora::platform::win32 {

struct PcmSound {
    int channels = 0;
    int sample_rate = 0;
    std::vector<std::int16_t> samples;  // interleaved

    int length_ms() const;
};

// Reads a plain 16-bit PCM WAV file's bytes. False for anything else (other
// WAV flavours are left to the system's decoder).
bool parse_pcm_wav(const std::vector<char>& bytes, PcmSound& out);

// Scales every sample to `volume_pct` percent (clamped to 0-100). Each sound
// gets its own volume this way: a stream's own volume may be shared by the
// whole process.
void scale_volume(PcmSound& sound, int volume_pct);

}  // namespace velmora::platform::win32
