#include "audio/sound_player.h"

#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <string>

#include "base/app_paths.h"
#include "audio/master_volume.h"
#include "config/config.h"
#include "config/path_helpers.h"
#include "platform/alert_sounds.h"

#ifdef VELMORA_HAVE_MULTIMEDIA
#include <QAudioOutput>
#include <QMediaPlayer>
#endif

namespace velmora {

SoundPlayer* SFX = nullptr;

namespace {

// How often the platform player's sounds are checked for their end.
constexpr int NATIVE_POLL_MS = 50;

}  // namespace

SoundPlayer::SoundPlayer(QObject* parent)
    : QObject(parent), master(get_master_volume()), _native(platform::create_alert_sounds()) {
    if (!_native) return;
    // Where the platform plays alerts itself, it is the only way they play.
    enabled = true;
    _native_poll = new QTimer(this);
    _native_poll->setInterval(NATIVE_POLL_MS);
    connect(_native_poll, &QTimer::timeout, this, &SoundPlayer::poll_native_ends);
}

SoundPlayer::~SoundPlayer() {
    while (!_active.isEmpty()) release(0);
}

QString SoundPlayer::resolve(const QString& value) {
    return resolve_under_dir(paths().SOUND_DIR, value.trimmed());
}

void SoundPlayer::play(const QString& value, int vol_pct, const QString& tag) {
    if (!enabled || value.trimmed().isEmpty()) return;
    const QString path = resolve(value);
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    const double volume = qBound(0.0, master / 100.0 * qBound(0, vol_pct, 100) / 100.0, 1.0);
    if (_native) return play_native(path, volume, tag);

#ifdef VELMORA_HAVE_MULTIMEDIA
    auto* player = new QMediaPlayer(this);
    auto* output = new QAudioOutput(this);
    output->setVolume(float(volume));
    player->setAudioOutput(output);
    _active.append({player, output, tag});

    // A player is released when its sound ends and also when it cannot play:
    // nothing else would ever stop an end sound that failed to decode.
    auto release_player = [this, player](bool ended) {
        for (int i = 0; i < _active.size(); ++i)
            if (_active[i].player == player) return release(i, ended);
    };
    connect(player, &QMediaPlayer::mediaStatusChanged, this,
            [release_player](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                    release_player(status == QMediaPlayer::EndOfMedia);
            });
    connect(player, &QMediaPlayer::errorOccurred, this,
            [release_player](QMediaPlayer::Error error, const QString&) {
                if (error != QMediaPlayer::NoError) release_player(false);
            });
    connect(player, &QMediaPlayer::durationChanged, this, [this, path](qint64 ms) {
        if (ms > 0) _dur_cache_ms.insert(path, int(ms));
    });
    player->setSource(QUrl::fromLocalFile(path));
    player->play();
    emit started(path, volume, tag);
#endif
}

void SoundPlayer::play_native(const QString& path, double volume, const QString& tag) {
    std::string error;
    const int id = _native->play(path.toStdWString(), qRound(volume * 100), error);
    if (id == 0) {
        // The program goes on without the sound; one line per file is enough.
        if (!_reported_unplayable.contains(path)) {
            _reported_unplayable.insert(path);
            std::fprintf(stderr, "velmora: cannot play sound %s: %s\n", path.toUtf8().constData(),
                         error.c_str());
            std::fflush(stderr);
        }
        return;
    }
    _dur_cache_ms.insert(path, _native->length_ms(id));
    _active.append({nullptr, nullptr, tag, id});
    _native_poll->start();
    emit started(path, volume, tag);
}

void SoundPlayer::poll_native_ends() {
    for (int i = _active.size() - 1; i >= 0; --i)
        if (_active[i].native_id && _native->finished(_active[i].native_id)) release(i, true);
    if (_active.isEmpty()) _native_poll->stop();
}

void SoundPlayer::release(int index, bool ended) {
    const Active a = _active.takeAt(index);
    // Its length was recorded when it started.
    if (a.native_id) return _native->stop(a.native_id);
#ifdef VELMORA_HAVE_MULTIMEDIA
    if (a.player) {
        // The length may be known before its change was delivered; keep it.
        // A stream that never states its length (a bare MP3, a busy decoder)
        // has shown it by playing to the end.
        qint64 known_ms = a.player->duration();
        if (known_ms <= 0 && ended) known_ms = a.player->position();
        if (known_ms > 0) _dur_cache_ms.insert(a.player->source().toLocalFile(), int(known_ms));
        a.player->disconnect(this);
        a.player->stop();
        a.player->deleteLater();
    }
    if (a.output) a.output->deleteLater();
#else
    Q_UNUSED(ended);
#endif
}

void SoundPlayer::stop_tag(const QString& tag) {
    if (!enabled || tag.isEmpty()) return;
    for (int i = _active.size() - 1; i >= 0; --i)
        if (_active[i].tag == tag) release(i);
}

int SoundPlayer::get_duration_ms(const QString& value, int fallback_ms) const {
    if (value.trimmed().isEmpty()) return fallback_ms;
    return _dur_cache_ms.value(resolve(value), fallback_ms);
}

void SoundPlayer::set_volume(int v) { master = qBound(0, v, 100); }

void SoundPlayer::remember_duration(const QString& path, int ms) { _dur_cache_ms.insert(path, ms); }

}  // namespace velmora
