#include "audio/tts_player.h"

#include <QCoreApplication>
#include <QDir>
#include <exception>
#include <iostream>
#include <mutex>

#include "base/app_paths.h"
#include "audio/online_speech_client.h"
#include "audio/sound_player.h"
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
        if (!synth(spoken, voice, TTS_RATE, path)) return;
        trim_tts_cache(dir, limit);
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->owner) emit shared->owner->play_ready(path, vol_pct, tag, estimate);
    });
    return started ? estimate : 0;
}

void TTSPlayer::_play_ready_main(const QString& path, int vol_pct, const QString& tag,
                                 int length_ms) {
    if (!SFX) return;
    SFX->remember_duration(path, length_ms);
    SFX->play(path, vol_pct, tag);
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
