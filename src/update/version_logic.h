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
// The stored servers tidied: each address normalised, blanks and repeats
// dropped, the legacy single server in front when it is not among them, and
// the default server when nothing usable is left.
QStringList read_base_urls(const QStringList& stored_urls, const QString& stored_url);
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
