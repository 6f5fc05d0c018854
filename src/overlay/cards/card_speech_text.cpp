#include "overlay/cards/card_speech_text.h"

namespace velmora {

namespace {
QString spoken_name(const QString& name) {
    const QString n = name.trimmed();
    return n.isEmpty() ? QStringLiteral("버프") : n;
}
}  // namespace

bool card_sound_is_spoken(const QString& value) {
    return value.trimmed().startsWith(QStringLiteral("tts:"));
}

QString card_alert_text(const QString& name, int alert_sec) {
    return spoken_name(name) + QStringLiteral(", ") + QString::number(qMax(0, alert_sec)) +
           QStringLiteral("초 후 종료됩니다.");
}

QString card_end_text(const QString& name) {
    return spoken_name(name) + QStringLiteral(", 종료되었습니다.");
}

}  // namespace velmora
