#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class QMediaPlayer;
class QAudioOutput;
class QTimer;

namespace velmora {

namespace platform {
class AlertSounds;
}

// Whether this build plays sound files (Qt Multimedia was found).
#ifdef VELMORA_HAVE_MULTIMEDIA
inline constexpr bool MULTIMEDIA_OK = true;
#else
inline constexpr bool MULTIMEDIA_OK = false;
#endif

// Plays sound files, each on its own media player (or, where the platform
// plays alerts itself, on its own native stream), under tags so that one
// owner's sounds stop together. UI thread only.
class SoundPlayer : public QObject {
    Q_OBJECT
  public:
    explicit SoundPlayer(QObject* parent = nullptr);
    ~SoundPlayer() override;

    // Plays a sound file value (missing files and empty values play nothing).
    void play(const QString& value, int vol_pct = 100, const QString& tag = {});
    // Stops and releases every sound playing under this tag ("" stops nothing).
    void stop_tag(const QString& tag);
    // The reported length of the file, or fallback_ms when none is known yet.
    int get_duration_ms(const QString& value, int fallback_ms = 1000) const;
    // Master volume 0-100 for sounds started from now on.
    void set_volume(int v);
    // Records a length for a resolved path (speech files start with their estimate).
    void remember_duration(const QString& path, int ms);

    struct Active {
        QMediaPlayer* player = nullptr;
        QAudioOutput* output = nullptr;
        QString tag;
        int native_id = 0;  // the platform player's sound
    };

    // Whether sound files play at all: Qt Multimedia or the platform's own player.
    bool enabled = MULTIMEDIA_OK;
    int master = 100;
    QList<Active> _active;
    QHash<QString, int> _dur_cache_ms;

    // The path a sound file value plays from.
    static QString resolve(const QString& value);

  signals:
    // A sound started (path, output volume 0.0-1.0, tag); lets callers observe plays.
    void started(const QString& path, double volume, const QString& tag);

  private:
    // `ended`: the sound played to its end, so where it stopped is its length.
    void release(int index, bool ended = false);
    void play_native(const QString& path, double volume, const QString& tag);
    // Releases the platform player's sounds that reached their end.
    void poll_native_ends();

    std::unique_ptr<platform::AlertSounds> _native;
    QTimer* _native_poll = nullptr;
    // Files already reported as unplayable, so the log says it once.
    QSet<QString> _reported_unplayable;
};

// The process's sound player; nullptr when this build cannot play sound files.
extern SoundPlayer* SFX;

}  // namespace velmora
