#include "audio/sound_api.h"

namespace velmora {

namespace {
SoundBackend*& installed() {
    static SoundBackend* backend = nullptr;
    return backend;
}
}  // namespace

SoundBackend* sound_backend() { return installed(); }

SoundBackend* set_sound_backend(SoundBackend* backend) {
    SoundBackend* previous = installed();
    installed() = backend;
    return previous;
}

int play_selected_sound(const QString& value, int vol_pct, const QString& tag,
                         const QString& text) {
    if (value.trimmed().isEmpty()) return 0;
    SoundBackend* b = installed();
    return b ? b->play_selected(value.trimmed(), vol_pct, tag, text) : 0;
}

void stop_sound_tag(const QString& tag) {
    if (tag.isEmpty()) return;
    if (SoundBackend* b = installed()) b->stop_tag(tag);
}

int sound_duration_ms(const QString& value, int fallback_ms) {
    SoundBackend* b = installed();
    return b ? b->duration_ms(value, fallback_ms) : fallback_ms;
}

}  // namespace velmora
