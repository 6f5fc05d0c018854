#include "config/update_state.h"

#include "config/config_defaults.h"
#include "config/stored_fields.h"

#include <QRegularExpression>

namespace velmora {

namespace {

constexpr const char* URLS_KEY = "update_base_urls";
constexpr const char* URL_KEY = "update_base_url";


// A list keeps its texts and skips the rest; a text is the form older versions
// wrote; anything else names no server.
QStringList stored_urls(const Json& cfg) {
    const auto it = cfg.find(URLS_KEY);
    if (it == cfg.end()) {
        QStringList out;
        for (const Json& v : default_cfg_value(URLS_KEY)) out << qs(v.get<std::string>());
        return out;
    }
    QStringList out;
    if (it->is_array()) {
        for (const Json& v : *it)
            if (v.is_string()) out << qs(v.get<std::string>());
    } else if (it->is_string()) {
        static const QRegularExpression sep(QStringLiteral("[\\r\\n,]"));
        out = qs(it->get<std::string>()).split(sep);
    }
    return out;
}

QString stored_url(const Json& cfg) {
    const auto it = cfg.find(URL_KEY);
    if (it == cfg.end()) return default_cfg_text(URL_KEY);
    return it->is_string() ? qs(it->get<std::string>()) : QString();
}

}  // namespace

UpdateState UpdateState::from_json(const Json& cfg) {
    static const Json none = Json::object();
    UpdateState u;
    u.base_urls = stored_urls(cfg.is_object() ? cfg : none);
    u.base_url = stored_url(cfg.is_object() ? cfg : none);
    u.skip_version = stored_text(cfg, "update_skip_version", default_cfg_text("update_skip_version"));
    u.postpone_version = stored_text(cfg, "update_postpone_version", default_cfg_text("update_postpone_version"));
    u.postpone_until = stored_int64(cfg, "update_postpone_until", 0);
    return u;
}

void UpdateState::write_into(Json& cfg) const {
    if (stored_urls(cfg) != base_urls) {
        Json list = Json::array();
        for (const QString& s : base_urls) list.push_back(ss(s));
        cfg[URLS_KEY] = std::move(list);
    }
    if (stored_url(cfg) != base_url) cfg[URL_KEY] = ss(base_url);
    write_text(cfg, "update_skip_version", skip_version, default_cfg_text("update_skip_version"));
    write_text(cfg, "update_postpone_version", postpone_version, default_cfg_text("update_postpone_version"));
    write_int64(cfg, "update_postpone_until", postpone_until, 0);
}

}  // namespace velmora
