#pragma once

#include "audio/sound_api.h"

namespace velmora {

// The program's sound backend: files go to SFX, spoken values to the speech engine.
class PlayerSoundBackend : public SoundBackend {
  public:
    int play_selected(const QString& value, int vol_pct, const QString& tag,
                      const QString& text) override;
    void stop_tag(const QString& tag) override;
    int duration_ms(const QString& value, int fallback_ms) override;
    bool plays_files() const override;
};

// Creates SFX (when this build can play sound files) and installs the backend for
// its lifetime; start-up keeps one on the stack of the event loop's function.
class SoundSystem {
  public:
    SoundSystem();
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

  private:
    PlayerSoundBackend backend_;
    SoundBackend* previous_ = nullptr;
};

}  // namespace velmora
