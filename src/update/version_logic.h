#pragma once

#include "config/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

namespace velmora {

using VersionNumber = std::array<long long, 4>;

// A server's text (version.txt, changelog.txt) as shown: undecodable bytes
// dropped, not shown as replacement marks, and trimmed.
QString decode_server_text(const QByteArray& body);

// Four numbers from a version text: "2.10" -> 2.10.0.0, "2.3beta2" -> 2.3.0.0.
VersionNumber parse_version(const QString& text);
// Whether `remote` is newer than `local`, element by element from the left.
bool is_newer_version(const QString& remote, const QString& local);

// Whether a server's version text looks like a version at all. An HTML error
// page, binary noise or a huge text would otherwise parse into digits.
bool plausible_version_text(const QString& text);

// One base address: trimmed, ending with "/"; empty stays empty.
QString normalize_base_url(const QString& url);
// The base addresses from "update_base_urls" (a list, or a text split at line
// breaks and commas) with "update_base_url" in front when it is not in it.
QStringList read_base_urls(const Json& urls_value, const Json& url_value);
// `base_url` followed by `base_urls`, without duplicates.
QStringList update_candidates(const QString& base_url, const QStringList& base_urls);

struct PromptSettings {
    QString skip_version;
    QString postpone_version;
    qint64 postpone_until_s = 0;
};
// Whether the automatic check offers `remote` to the player.
bool should_prompt_automatically(const QString& remote, const QString& local,
                                 const PromptSettings& settings, qint64 now_s);

inline constexpr qint64 UPDATE_POSTPONE_SECONDS = 259200;  // three days

}  // namespace velmora
