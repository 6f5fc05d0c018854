#pragma once

#include <QString>

namespace velmora {

// Whether a sound value is spoken ("tts:" voice) rather than a file.
bool card_sound_is_spoken(const QString& value);
// Sentence spoken alert_sec seconds before the end.
QString card_alert_text(const QString& name, int alert_sec);
// Sentence spoken at the end.
QString card_end_text(const QString& name);

}  // namespace velmora
