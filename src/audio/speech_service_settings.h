#pragma once

#include <QString>

#include "config/json.h"
#include "config/speech_service_overrides.h"

namespace velmora {

// Where and how the online voice service is reached. Every field has the
// current service's value as its default; a configuration entry "tts_service"
// (an object, written only by a user who needs it) overrides single fields so a
// service change needs no rebuild.
struct SpeechServiceSettings {
    QString url = QStringLiteral(
        "wss://speech.platform.bing.com/consumer/speech/synthesize/readaloud/edge/v1");
    QString trusted_client_token = QStringLiteral("6A5AA1D4EAFF4E9FB37E23D68491D6F4");
    QString gec_version = QStringLiteral("2-143.0.3650.75");
    QString user_agent = QStringLiteral(
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/143.0.0.0 Safari/537.36 Edg/143.0.0.0");
    QString origin = QStringLiteral("chrome-extension://jdiccldimpdaibmpdkjnbmckianbfold");
    int connect_timeout_ms = 10'000;
    int total_timeout_ms = 30'000;

    // Defaults overridden by cfg["tts_service"] (keys "url", "trusted_client_token",
    // "sec_ms_gec_version", "user_agent", "origin"); read on the UI thread.
    static SpeechServiceSettings from_cfg(const Json& cfg);
    // The defaults with the configuration's overrides applied.
    static SpeechServiceSettings from_overrides(const SpeechServiceOverrides& overrides);
};

}  // namespace velmora
