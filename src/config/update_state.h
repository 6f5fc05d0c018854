#pragma once

#include "config/json.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace velmora {

// What the update check keeps between runs.
struct UpdateState {
    // The servers as stored, untidied (the updater trims, completes and orders
    // them): a list keeps its texts, a text is split at commas and line breaks.
    QStringList base_urls;
    QString base_url;  // legacy single server, put first when missing from the list; only a text
    QString skip_version;
    QString postpone_version;
    std::int64_t postpone_until = 0;  // seconds since 1970-01-01 UTC

    // from_json(Json::object()) gives the defaults.
    static UpdateState from_json(const Json& cfg);
    void write_into(Json& cfg) const;

    bool operator==(const UpdateState&) const = default;
};

}  // namespace velmora
