#include "config/speech_service_overrides.h"

namespace velmora {

namespace {

constexpr const char* KEY = "tts_service";

using Field = QString SpeechServiceOverrides::*;
struct Entry {
    const char* key;
    Field field;
};
constexpr Entry FIELDS[] = {
    {"url", &SpeechServiceOverrides::url},
    {"trusted_client_token", &SpeechServiceOverrides::trusted_client_token},
    {"sec_ms_gec_version", &SpeechServiceOverrides::sec_ms_gec_version},
    {"user_agent", &SpeechServiceOverrides::user_agent},
    {"origin", &SpeechServiceOverrides::origin},
};

QString read_field(const Json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_string()) return {};
    return qs(it->get<std::string>()).trimmed();
}

}  // namespace

SpeechServiceOverrides SpeechServiceOverrides::from_json(const Json& cfg) {
    SpeechServiceOverrides s;
    if (!cfg.is_object()) return s;
    const auto entry = cfg.find(KEY);
    if (entry == cfg.end() || !entry->is_object()) return s;
    for (const Entry& e : FIELDS) s.*e.field = read_field(*entry, e.key);
    return s;
}

void SpeechServiceOverrides::write_into(Json& cfg) const {
    const SpeechServiceOverrides stored = from_json(cfg);
    if (stored == *this) return;
    Json& entry = cfg[KEY];
    if (!entry.is_object()) entry = Json::object();
    for (const Entry& e : FIELDS) {
        if (stored.*e.field == this->*e.field) continue;
        if ((this->*e.field).isEmpty())
            entry.erase(e.key);
        else
            entry[e.key] = ss(this->*e.field);
    }
}

}  // namespace velmora
