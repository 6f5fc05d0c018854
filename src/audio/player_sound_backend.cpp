#include "audio/player_sound_backend.h"

#include "audio/sound_player.h"
#include "audio/tts_player.h"
#include "audio/tts_voices.h"

namespace velmora {

int PlayerSoundBackend::play_selected(const QString& value, int vol_pct, const QString& tag,
                                      const QString& text) {
    const QString v = value.trimmed();
    if (v.isEmpty()) return 0;
    if (is_tts_sound(v)) {
        TTSPlayer* engine = get_tts_engine();
        return engine ? engine->speak(v, text, vol_pct, tag) : 0;
    }
    if (!SFX) return 0;
    SFX->play(v, vol_pct, tag);
    return SFX->get_duration_ms(v, 1000);
}

void PlayerSoundBackend::stop_tag(const QString& tag) {
    if (SFX) SFX->stop_tag(tag);
}

int PlayerSoundBackend::duration_ms(const QString& value, int fallback_ms) {
    return SFX ? SFX->get_duration_ms(value, fallback_ms) : fallback_ms;
}

bool PlayerSoundBackend::plays_files() const { return SFX != nullptr; }

SoundSystem::SoundSystem() {
    if (!SFX) {
        auto* player = new SoundPlayer();
        if (player->enabled)
            SFX = player;
        else
            delete player;
    }
    previous_ = set_sound_backend(&backend_);
}

SoundSystem::~SoundSystem() {
    set_sound_backend(previous_);
    delete SFX;
    SFX = nullptr;
}

}  // namespace velmora
