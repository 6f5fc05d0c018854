#pragma once

#include <QString>

namespace velmora {

// What cards, dialogs and rows need from sound. The program installs the
// backend built on the sound player and the speech engine; tests install a recorder.
class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    // Plays any sound value; returns its expected length in ms (0 when nothing plays).
    virtual int play_selected(const QString& value, int vol_pct, const QString& tag,
                              const QString& text) = 0;
    // Stops every sound playing under this tag ("" stops nothing).
    virtual void stop_tag(const QString& tag) = 0;
    // Known length of a sound file value, or fallback_ms.
    virtual int duration_ms(const QString& value, int fallback_ms) = 0;
    // Whether sound files can play at all (false when this build has no sound player).
    virtual bool plays_files() const { return true; }
};

// The installed backend, or nullptr (then nothing plays).
SoundBackend* sound_backend();
// Installs a backend (not owned); returns the previous one.
SoundBackend* set_sound_backend(SoundBackend* backend);

// Plays a sound value; returns its expected length in milliseconds.
int play_selected_sound(const QString& value, int vol_pct = 100, const QString& tag = {},
                         const QString& text = {});
// Stops every sound of one owner.
void stop_sound_tag(const QString& tag);
// Known length of a sound file value.
int sound_duration_ms(const QString& value, int fallback_ms = 1000);

}  // namespace velmora
