#include "audio/speech_service_settings.h"

namespace velmora {

namespace {
void take(const Json& entry, const char* key, QString& field) {
    if (!entry.contains(key) || !entry[key].is_string()) return;
    const QString v = qs(entry[key].get<std::string>()).trimmed();
    if (!v.isEmpty()) field = v;
}
}  // namespace

SpeechServiceSettings SpeechServiceSettings::from_cfg(const Json& cfg) {
    SpeechServiceSettings s;
    if (!cfg.is_object() || !cfg.contains("tts_service") || !cfg["tts_service"].is_object())
        return s;
    const Json& e = cfg["tts_service"];
    take(e, "url", s.url);
    take(e, "trusted_client_token", s.trusted_client_token);
    take(e, "sec_ms_gec_version", s.gec_version);
    take(e, "user_agent", s.user_agent);
    take(e, "origin", s.origin);
    return s;
}

}  // namespace velmora
