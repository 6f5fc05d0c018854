#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "audio/sound_api.h"

namespace velmora::testing {

// Records every play and stop; installs itself as the sound backend for its lifetime.
class FakeSoundBackend : public SoundBackend {
  public:
    struct Play {
        QString value;
        int vol = 0;
        QString tag;
        QString text;
    };

    FakeSoundBackend();
    ~FakeSoundBackend() override;
    FakeSoundBackend(const FakeSoundBackend&) = delete;
    FakeSoundBackend& operator=(const FakeSoundBackend&) = delete;

    int play_selected(const QString& value, int vol_pct, const QString& tag,
                      const QString& text) override;
    void stop_tag(const QString& tag) override;
    int duration_ms(const QString& value, int fallback_ms) override;
    bool plays_files() const override { return files_play; }

    // What play_selected returns for a value (default: play_length).
    QHash<QString, int> lengths;
    int play_length = 1000;
    // What duration_ms reports for a value; absent means "not known yet" (fallback).
    QHash<QString, int> known_durations;
    // Whether the backend has a sound player for files.
    bool files_play = true;

    QList<Play> plays;
    QStringList stops;

  private:
    SoundBackend* previous_;
};

}  // namespace velmora::testing
