#pragma once

#include <QString>

namespace velmora {

inline constexpr int TTS_CACHE_LIMIT = 100;

// A fresh, never reused file name for one synthesised sentence.
QString tts_cache_file_name();
// Deletes the oldest .mp3 files so that at most `limit` remain; other files are
// never touched. Safe to run from several threads at once.
void trim_tts_cache(const QString& dir, int limit = TTS_CACHE_LIMIT);

}  // namespace velmora
