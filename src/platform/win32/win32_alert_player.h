#pragma once

// Plays alert sound files without Qt Multimedia: plain 16-bit PCM WAV read
// directly, anything else decoded by Media Foundation, each sound on a waveOut
// stream of its own at its own volume. Win32 and std types only.

#include <map>
#include <memory>
#include <string>

#include "platform/alert_sounds.h"

namespace velmora::platform::win32 {

class WaveOutVoice;

class Win32AlertPlayer final : public AlertSounds {
  public:
    Win32AlertPlayer();
    ~Win32AlertPlayer() override;
    Win32AlertPlayer(const Win32AlertPlayer&) = delete;
    Win32AlertPlayer& operator=(const Win32AlertPlayer&) = delete;

    int play(const std::wstring& path, int volume_pct, std::string& error) override;
    int length_ms(int id) const override;
    bool finished(int id) const override;
    void stop(int id) override;

  private:
    bool com_owned_ = false;
    bool media_foundation_ = false;
    int next_id_ = 1;
    std::map<int, std::unique_ptr<WaveOutVoice>> voices_;
};

}  // namespace velmora::platform::win32
