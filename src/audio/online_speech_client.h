#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "audio/speech_service_settings.h"

namespace velmora {

// Our client of the online neural voice service. synthesize() blocks its thread
// (it runs a local event loop), so it belongs on a speech worker thread.
class OnlineSpeechClient {
  public:
    explicit OnlineSpeechClient(SpeechServiceSettings settings);

    // Writes the spoken text as an MP3 file at out_path. Returns false on any
    // failure, and then leaves no file behind.
    bool synthesize(const QString& text, const QString& voice, const QString& rate,
                    const QString& out_path);

  private:
    enum class Outcome { Ok, Forbidden, Failed };
    Outcome fetch_piece(const QString& piece, const QString& voice, const QString& rate,
                        qint64 deadline_ms, QByteArray& audio);
    // The service's clock (Unix seconds) from the Date header of a plain request.
    std::optional<qint64> server_time_s(qint64 deadline_ms);
    QString connection_url() const;

    SpeechServiceSettings settings_;
};

}  // namespace velmora
