#pragma once

#include <QList>
#include <QString>

namespace velmora {

struct TtsVoiceOption {
    QString label;
    QString voice;
};

// The voices offered in lists and buttons, in display order.
inline const QList<TtsVoiceOption> TTS_VOICE_OPTIONS = {
    {QStringLiteral("TTS - SunHi"), QStringLiteral("ko-KR-SunHiNeural")},
    {QStringLiteral("TTS - InJoon"), QStringLiteral("ko-KR-InJoonNeural")},
};
// Speaking rate of every request.
inline const QString TTS_RATE = QStringLiteral("+20%");
inline const QString TTS_PREFIX = QStringLiteral("tts:");
// What a spoken value plays when its sentence cannot be made (the voice
// service is out of reach): a shipped sound of the sounds folder, a short
// announcement cue that stands in for the words.
inline const QString DEFAULT_ALERT_SOUND = QStringLiteral("ding_dong.wav");

bool is_tts_sound(const QString& value);
// The voice of a spoken value, "" for anything else.
QString get_tts_voice(const QString& value);
// The sound value that speaks with this voice ("" for no voice).
QString tts_sound_value(const QString& voice);
// What lists and buttons show for a spoken value.
QString tts_voice_label(const QString& value);
// Short name of any sound value for buttons and rows.
QString sound_display_name(const QString& value, int limit = 10);
// Expected length of a spoken text; the cards time the end sound with it.
int estimate_tts_duration_ms(const QString& text);

// The sentences the cards and the preview speak.
QString tts_alert_text(const QString& buff_name, int alert_sec);
QString tts_end_text(const QString& buff_name);
QString tts_preview_text(const QString& voice_label);

}  // namespace velmora
