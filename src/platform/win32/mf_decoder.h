#pragma once

// Decodes compressed sound files (MP3 and whatever else the system knows)
// with Media Foundation's source reader.

#include <vector>

#include "platform/win32/pcm_sound.h"

namespace velmora::platform::win32 {

// Decodes a whole file held in memory to 16-bit PCM. The reader is fed from
// memory rather than a file URL: Wine 8 cannot resolve file URLs of drive paths.
// Needs Media Foundation started on this process (MFStartup).
bool decode_with_media_foundation(const std::vector<char>& bytes, PcmSound& out);

}  // namespace velmora::platform::win32
