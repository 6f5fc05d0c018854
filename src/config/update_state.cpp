#include "config/update_state.h"

#include "config/config_defaults.h"
#include "config/stored_fields.h"

namespace velmora {

namespace {

QString dtext(const char* key) { return qs(default_cfg_value(key).get<std::string>()); }

QStringList default_urls() {
    QStringList out;
    for (const Json& v : default_cfg_value("update_base_urls")) out << qs(v.get<std::string>());
    return out;
}

}  // namespace

UpdateState UpdateState::from_json(const Json& cfg) {
    UpdateState u;
    u.base_url = stored_text(cfg, "update_base_url", dtext("update_base_url"));
    u.base_urls = stored_text_list(cfg, "update_base_urls", default_urls());
    u.skip_version = stored_text(cfg, "update_skip_version", dtext("update_skip_version"));
    u.postpone_version = stored_text(cfg, "update_postpone_version", dtext("update_postpone_version"));
    u.postpone_until = stored_int64(cfg, "update_postpone_until", 0);
    return u;
}

void UpdateState::write_into(Json& cfg) const {
    write_text(cfg, "update_base_url", base_url, dtext("update_base_url"));
    write_text_list(cfg, "update_base_urls", base_urls, default_urls());
    write_text(cfg, "update_skip_version", skip_version, dtext("update_skip_version"));
    write_text(cfg, "update_postpone_version", postpone_version, dtext("update_postpone_version"));
    write_int64(cfg, "update_postpone_until", postpone_until, 0);
}

}  // namespace velmora
