#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace velmora {

// Synthesises `text` with `voice` at `rate` into an MP3 file at `out_path`;
// runs on a worker thread and returns true once the file is complete.
using SpeechSynthesizer = std::function<bool(const QString& text, const QString& voice,
                                             const QString& rate, const QString& out_path)>;

// The speech engine: each spoken alert is synthesised on its own worker thread
// into cache/tts and handed back to the UI thread (play_ready) to be played by SFX.
class TTSPlayer : public QObject {
    Q_OBJECT
  public:
    // Builds a synthesizer per request; called on the UI thread, so it may read
    // the configuration. The default one talks to the online voice service.
    using SynthesizerFactory = std::function<SpeechSynthesizer()>;

    explicit TTSPlayer(const QString& cache_dir, SynthesizerFactory factory = {},
                       QObject* parent = nullptr);
    ~TTSPlayer() override;

    // Whether this build carries a speech client.
    static bool client_available();

    // Starts speaking; returns the estimated length in ms, or 0 when nothing will be spoken.
    int speak(const QString& value, const QString& text, int vol_pct = 100,
              const QString& tag = {});

    QString _cache_dir;
    int _cache_limit = 100;

  signals:
    void play_ready(const QString& path, int vol_pct, const QString& tag, int length_ms);
    // A request's sentence could not be made; the default alert sound plays in its place.
    void speak_failed(int vol_pct, const QString& tag);

  private slots:
    void _play_ready_main(const QString& path, int vol_pct, const QString& tag, int length_ms);
    void _speak_failed_main(int vol_pct, const QString& tag);

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    SynthesizerFactory factory_;
};

// How long the program's end waits for cancelled speech requests to wind up.
inline constexpr int SPEECH_SHUTDOWN_WAIT_MS = 3000;

// The process's speech engine, created on first use; nullptr when that fails
// (then the next call tries again).
TTSPlayer* get_tts_engine();

}  // namespace velmora
