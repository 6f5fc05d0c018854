#include "support/fake_sound_backend.h"

namespace velmora::testing {

FakeSoundBackend::FakeSoundBackend() : previous_(set_sound_backend(this)) {}

FakeSoundBackend::~FakeSoundBackend() { set_sound_backend(previous_); }

int FakeSoundBackend::play_selected(const QString& value, int vol_pct, const QString& tag,
                                    const QString& text) {
    plays.append({value, vol_pct, tag, text});
    return lengths.value(value, play_length);
}

void FakeSoundBackend::stop_tag(const QString& tag) { stops.append(tag); }

int FakeSoundBackend::duration_ms(const QString& value, int fallback_ms) {
    return known_durations.value(value, fallback_ms);
}

}  // namespace velmora::testing
