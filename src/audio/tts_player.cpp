#include "audio/tts_player.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <mutex>

#include "base/app_paths.h"
#include "audio/online_speech_client.h"
#include "audio/sound_player.h"
#include "audio/speech_service_status.h"
#include "audio/speech_workers.h"
#include "audio/tts_cache.h"
#include "audio/tts_voices.h"
#include "config/config_owner.h"

namespace velmora {

// Lets workers outlive their engine: they emit only while it still exists.
struct TTSPlayer::Shared {
    std::mutex mutex;
    TTSPlayer* owner = nullptr;
};

namespace {
SpeechSynthesizer online_synthesizer() {
    const SpeechServiceSettings settings =
        SpeechServiceSettings::from_overrides(config().model().speech_service);
    return [settings](const QString& text, const QString& voice, const QString& rate,
                      const QString& out_path) {
        return OnlineSpeechClient(settings).synthesize(text, voice, rate, out_path);
    };
}
}  // namespace

TTSPlayer::TTSPlayer(const QString& cache_dir, SynthesizerFactory factory, QObject* parent)
    : QObject(parent),
      _cache_dir(cache_dir),
      shared_(std::make_shared<Shared>()),
      factory_(factory ? std::move(factory) : SynthesizerFactory(online_synthesizer)) {
    shared_->owner = this;
    QDir().mkpath(_cache_dir);
    trim_tts_cache(_cache_dir, _cache_limit);
    connect(this, &TTSPlayer::play_ready, this, &TTSPlayer::_play_ready_main, Qt::QueuedConnection);
    connect(this, &TTSPlayer::speak_failed, this, &TTSPlayer::_speak_failed_main,
            Qt::QueuedConnection);
}

TTSPlayer::~TTSPlayer() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->owner = nullptr;
}

bool TTSPlayer::client_available() { return true; }

int TTSPlayer::speak(const QString& value, const QString& text, int vol_pct, const QString& tag) {
    const QString voice = get_tts_voice(value);
    const QString spoken = text.trimmed();
    if (!client_available() || voice.isEmpty() || spoken.isEmpty()) return 0;
    const int estimate = estimate_tts_duration_ms(spoken);
    SpeechSynthesizer synth = factory_();
    if (!synth) return 0;
    const QString dir = _cache_dir;
    const int limit = _cache_limit;
    std::shared_ptr<Shared> shared = shared_;
    // The program's end cancels a request still in flight and joins its thread.
    const bool started = start_speech_worker([=]() {
        const QString path = QDir(dir).filePath(tts_cache_file_name());
        const bool made = synth(spoken, voice, TTS_RATE, path);
        // A request given up because the program is ending owes no sound.
        if (!made && speech_cancel_requested()) return;
        if (made) trim_tts_cache(dir, limit);
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (!shared->owner) return;
        if (made)
            emit shared->owner->play_ready(path, vol_pct, tag, estimate);
        else
            emit shared->owner->speak_failed(vol_pct, tag);
    });
    return started ? estimate : 0;
}

void TTSPlayer::_play_ready_main(const QString& path, int vol_pct, const QString& tag,
                                 int length_ms) {
    SpeechServiceStatus::instance().note_spoken();
    if (!SFX) return;
    SFX->remember_duration(path, length_ms);
    SFX->play(path, vol_pct, tag);
}

void TTSPlayer::_speak_failed_main(int vol_pct, const QString& tag) {
    // Alerts keep failing while the service is away; one line says so.
    if (SpeechServiceStatus::instance().note_failed()) {
        std::fprintf(stderr,
                     "velmora: a spoken sound could not be made (the online voice cannot be "
                     "reached); %s plays instead until the voice answers again\n",
                     DEFAULT_ALERT_SOUND.toUtf8().constData());
        std::fflush(stderr);
    }
    if (SFX) SFX->play(DEFAULT_ALERT_SOUND, vol_pct, tag);
}

TTSPlayer* get_tts_engine() {
    static TTSPlayer* engine = nullptr;
    if (!engine) {
        // Lives as long as the process; workers may still report to it at exit.
        engine = new TTSPlayer(paths().TTS_CACHE_DIR);
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, engine,
                             [] { shutdown_speech_workers(SPEECH_SHUTDOWN_WAIT_MS); });
    }
    return engine;
}

}  // namespace velmora
