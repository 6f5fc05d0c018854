/*
 * Loads the process-wide configuration and offers its simpler edits. model() reads CFG again only
 * after reload() has marked the model stale. The setters pass a small lambda to edit_timer() or
 * edit_group(), which write the change back and save it.
 */
#include "config/config_owner.h"

#include "config/config.h"
#include "config/config_defaults.h"
#include "config/config_owner_edits.h"
#include "config/stored_fields.h"

namespace velmora {

void Config::load() {
    CFG = load_cfg();
    normalize_legacy_tts_voices();
    reload();
}

void Config::replace(Json stored) {
    CFG = std::move(stored);
    reload();
}

const ConfigModel& Config::model() {
    if (stale_) {
        // The whole model is replaced, so pointers to timers or presets taken from the old one are
        // no longer good.
        model_ = ConfigModel::read(CFG);
        stale_ = false;
    }
    return model_;
}

bool Config::set_duration(const TimerRef& timer, int seconds) {
    // The lambda takes auto& because edit_timer() compiles it for both timer kinds, and its result
    // decides whether anything is saved.
    return edit_timer(timer, [seconds](auto& t) { return assign(t.duration, seconds); });
}

bool Config::set_alert_sec(const TimerRef& timer, int seconds) {
    return edit_timer(timer, [seconds](auto& t) { return assign(t.alert_sec, seconds); });
}

bool Config::rename_timer(const TimerRef& timer, const QString& name) {
    return edit_timer(timer, [&name](auto& t) { return assign(t.name, name); });
}

bool Config::set_cursor_settings(const CursorSettings& cursor) {
    return edit_group(&ConfigModel::cursor, [&cursor](CursorSettings& c) { c = cursor; });
}

bool Config::postpone_update(const QString& version, std::int64_t until_s) {
    return edit_group(&ConfigModel::update, [&](UpdateState& u) {
        u.postpone_version = version;
        u.postpone_until = until_s;
    });
}

bool Config::skip_update_version(const QString& version) {
    return edit_group(&ConfigModel::update, [&](UpdateState& u) { u.skip_version = version; });
}

bool Config::clear_update_choices() {
    return edit_group(&ConfigModel::update, [](UpdateState& u) {
        u.skip_version.clear();
        u.postpone_version.clear();
        u.postpone_until = 0;
    });
}

Config& config() {
    // The instance starts out stale, so its first model() call reads CFG.
    static Config instance;
    return instance;
}

}  // namespace velmora
