#include "audio/tts_voices.h"

namespace velmora {

namespace {
// Lengths count code points, as the user sees characters.
int char_count(const QString& s) { return int(s.toUcs4().size()); }

QString cut_chars(const QString& s, int limit) {
    const QList<uint> cps = s.toUcs4();
    if (cps.size() <= limit) return s;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), limit) +
           QStringLiteral("…");
}

QString buff_name_or_default(const QString& name) {
    const QString n = name.trimmed();
    return n.isEmpty() ? QStringLiteral("버프") : n;
}
}  // namespace

bool is_tts_sound(const QString& value) { return value.trimmed().startsWith(TTS_PREFIX); }

QString get_tts_voice(const QString& value) {
    const QString v = value.trimmed();
    return v.startsWith(TTS_PREFIX) ? v.mid(TTS_PREFIX.size()).trimmed() : QString();
}

QString tts_sound_value(const QString& voice) {
    const QString v = voice.trimmed();
    return v.isEmpty() ? QString() : TTS_PREFIX + v;
}

QString tts_voice_label(const QString& value) {
    const QString voice = get_tts_voice(value);
    QString label;
    if (voice.isEmpty()) {
        label = QStringLiteral("TTS");
    } else {
        label = QStringLiteral("TTS - ") + voice;
        for (const TtsVoiceOption& o : TTS_VOICE_OPTIONS)
            if (o.voice == voice) label = o.label;
    }
    const int bracket = label.indexOf('[');
    if (bracket >= 0) label = label.left(bracket);
    return label.trimmed();
}

QString sound_display_name(const QString& value, int limit) {
    const QString v = value.trimmed();
    QString name;
    if (v.isEmpty()) {
        name = QStringLiteral("무음");
    } else if (is_tts_sound(v)) {
        name = tts_voice_label(v);
    } else {
        QString base = v;
        base.replace('\\', '/');
        base = base.mid(base.lastIndexOf('/') + 1);
        QString stem = base;
        const int dot = base.lastIndexOf('.');
        // A name made only of leading dots (".mp3") has no extension to drop.
        if (dot > 0 && !base.left(dot).trimmed().remove('.').isEmpty()) stem = base.left(dot);
        name = !stem.isEmpty() ? stem : (!base.isEmpty() ? base : QStringLiteral("사운드"));
    }
    if (char_count(name) > limit) name = cut_chars(name, qMax(0, limit));
    return name;
}

int estimate_tts_duration_ms(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 1000;
    return qMax(1200, 900 + 170 * char_count(t));
}

QString tts_alert_text(const QString& buff_name, int alert_sec) {
    return buff_name_or_default(buff_name) + QStringLiteral(", ") +
           QString::number(qMax(0, alert_sec)) + QStringLiteral("초 후 종료됩니다.");
}

QString tts_end_text(const QString& buff_name) {
    return buff_name_or_default(buff_name) + QStringLiteral(", 종료되었습니다.");
}

QString tts_preview_text(const QString& voice_label) {
    return voice_label + QStringLiteral(" 음성 미리듣기입니다.");
}

}  // namespace velmora
