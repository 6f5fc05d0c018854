#include "audio/speech_service_settings.h"

namespace velmora {

namespace {
void take(const QString& value, QString& field) {
    if (!value.isEmpty()) field = value;
}
}  // namespace

SpeechServiceSettings SpeechServiceSettings::from_cfg(const Json& cfg) {
    return from_overrides(SpeechServiceOverrides::from_json(cfg));
}

SpeechServiceSettings SpeechServiceSettings::from_overrides(const SpeechServiceOverrides& o) {
    SpeechServiceSettings s;
    take(o.url, s.url);
    take(o.trusted_client_token, s.trusted_client_token);
    take(o.sec_ms_gec_version, s.gec_version);
    take(o.user_agent, s.user_agent);
    take(o.origin, s.origin);
    return s;
}

}  // namespace velmora
