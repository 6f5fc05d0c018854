#include "update/version_logic.h"

#include "config/config_defaults.h"
#include "update/version_number.h"

#include <QRegularExpression>

namespace velmora {

QString decode_server_text(const QByteArray& body) {
    QString s = QString::fromUtf8(body);
    s.remove(QChar(QChar::ReplacementCharacter));
    return s.trimmed();
}

VersionNumber parse_version(const QString& text) {
    return parse_version_number(text.toStdString());
}

bool is_newer_version(const QString& remote, const QString& local) {
    return parse_version(remote) > parse_version(local);
}

bool plausible_version_text(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^[0-9A-Za-z][0-9A-Za-z.+_\\- ]{0,63}$"));
    return re.match(text).hasMatch();
}

QString normalize_base_url(const QString& url) {
    QString u = url.trimmed();
    if (!u.isEmpty() && !u.endsWith(QLatin1Char('/'))) u += QLatin1Char('/');
    return u;
}

QStringList read_base_urls(const QStringList& stored_urls, const QString& stored_url) {
    QStringList urls;
    for (const QString& raw : stored_urls) {
        const QString u = normalize_base_url(raw);
        if (!u.isEmpty() && !urls.contains(u)) urls << u;
    }
    const QString fallback = QString::fromLatin1(DEFAULT_UPDATE_BASE_URL);
    if (urls.isEmpty()) urls << fallback;
    QString single = normalize_base_url(stored_url);
    if (single.isEmpty()) single = fallback;
    if (!urls.contains(single)) urls.prepend(single);
    return urls;
}

QStringList update_candidates(const QString& base_url, const QStringList& base_urls) {
    QStringList out;
    if (!base_url.isEmpty()) out << base_url;
    for (const QString& u : base_urls)
        if (!out.contains(u)) out << u;
    return out;
}

bool should_prompt_automatically(const QString& remote, const QString& local,
                                 const PromptSettings& s, qint64 now_s) {
    const QString v = remote.trimmed();
    if (v.isEmpty() || !is_newer_version(v, local)) return false;
    if (v == s.skip_version.trimmed()) return false;
    if (v == s.postpone_version.trimmed() && s.postpone_until_s > now_s) return false;
    return true;
}

}  // namespace velmora
