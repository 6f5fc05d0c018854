#pragma once

#include "config/json.h"

#include <QString>

namespace velmora {

// The user's overrides of the online voice service, the object "tts_service"
// (written by hand, only by a user who needs it), so a service change needs no
// rebuild. An empty field keeps the program's own value.
struct SpeechServiceOverrides {
    QString url;
    QString trusted_client_token;
    QString sec_ms_gec_version;
    QString user_agent;
    QString origin;

    // A field counts when it is text that is not blank; it is read trimmed.
    static SpeechServiceOverrides from_json(const Json& cfg);
    void write_into(Json& cfg) const;
    bool operator==(const SpeechServiceOverrides&) const = default;
};

}  // namespace velmora
