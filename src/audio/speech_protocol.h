#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace velmora::speech {

// JavaScript-style UTC date the service expects in X-Timestamp.
QString js_date(qint64 wall_ms);
// A fresh connection or request id: a v4 UUID as 32 lower-case hex digits.
QString new_id();
// Cookie value: 32 upper-case hex digits from 16 random bytes.
QString new_muid();

// Control characters become blanks and &, <, > are escaped; then the text is
// cut into pieces of at most max_bytes UTF-8 bytes at a newline or blank, never
// inside a character or an entity.
QStringList prepare_text(const QString& text, int max_bytes = 4096);

QString speech_config_frame(const QString& date);
QString ssml_frame(const QString& request_id, const QString& date, const QString& voice,
                   const QString& rate, const QString& escaped_text);
// "ko-KR-SunHiNeural" -> the long name the service wants.
QString long_voice_name(const QString& voice);

// Header lines of a received frame.
using Headers = QMap<QString, QString>;
Headers parse_headers(const QByteArray& block);
// The Path of a text frame ("" when it has none).
QString text_frame_path(const QString& frame);

// Unix seconds of an HTTP Date header ("Mon, 24 Nov 2025 16:00:00 GMT").
std::optional<qint64> parse_http_date(const QString& text);

enum class AudioFrame { Data, Skip, Bad };
// Reads a binary frame; appends MP3 bytes to `audio` when it carries some.
AudioFrame read_audio_frame(const QByteArray& frame, QByteArray& audio);

}  // namespace velmora::speech
