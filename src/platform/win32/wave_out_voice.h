#pragma once

// One decoded sound on a waveOut stream of its own, so sounds mix.

#include <windows.h>
#include <mmsystem.h>

#include <memory>
#include <string>

#include "platform/win32/pcm_sound.h"

namespace velmora::platform::win32 {

class WaveOutVoice {
  public:
    // Opens a stream for the sound and starts it; nullptr with the reason in
    // `error` when no stream could be opened.
    static std::unique_ptr<WaveOutVoice> start(PcmSound sound, std::string& error);
    // Stops at once (the stream gives its buffer back before it closes).
    ~WaveOutVoice();
    WaveOutVoice(const WaveOutVoice&) = delete;
    WaveOutVoice& operator=(const WaveOutVoice&) = delete;

    int length_ms() const { return sound_.length_ms(); }
    // The stream played the whole buffer.
    bool finished() const;

  private:
    explicit WaveOutVoice(PcmSound sound) : sound_(std::move(sound)) {}

    PcmSound sound_;
    HWAVEOUT out_ = nullptr;
    WAVEHDR header_{};
};

}  // namespace velmora::platform::win32
