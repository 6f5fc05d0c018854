#include "config/config_owner.h"

#include "config/config.h"
#include "config/config_defaults.h"
#include "config/config_owner_edit_group.h"
#include "config/stored_fields.h"

namespace velmora {

namespace {

// The record of the timer in CFG (bridge side), or null when it is gone.
Json* document_record(const TimerRef& timer) {
    if (timer.kind == TimerRef::Kind::Click) {
        const auto list = CFG.find("fixed_buffs");
        if (list == CFG.end() || !list->is_array()) return nullptr;
        for (Json& rec : *list)
            if (rec.is_object() && ClickTimer::from_json(rec).id == timer.id) return &rec;
        return nullptr;
    }
    const auto buffs = CFG.find("dynamic_buffs");
    if (buffs == CFG.end() || !buffs->is_object()) return nullptr;
    const auto rec = buffs->find(ss(timer.id));
    return rec == buffs->end() ? nullptr : &*rec;
}

}  // namespace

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
        model_ = ConfigModel::read(CFG);
        stale_ = false;
    }
    return model_;
}

template <typename Edit>
bool Config::edit_timer(const TimerRef& timer, Edit edit) {
    model();
    Json* rec = document_record(timer);
    if (!rec) return false;
    auto apply = [&](auto* t) {
        if (!t || !edit(*t)) return false;
        *rec = t->to_json();
        return true;
    };
    const bool changed = timer.kind == TimerRef::Kind::Click ? apply(model_.click_timer(timer.id))
                                                             : apply(model_.hotkey_timer(timer.id));
    if (changed) save_cfg_logged(CFG);
    return changed;
}

bool Config::set_duration(const TimerRef& timer, int seconds) {
    return edit_timer(timer, [seconds](auto& t) {
        if (t.duration == seconds) return false;
        t.duration = seconds;
        return true;
    });
}

bool Config::set_alert_sec(const TimerRef& timer, int seconds) {
    return edit_timer(timer, [seconds](auto& t) {
        if (t.alert_sec == seconds) return false;
        t.alert_sec = seconds;
        return true;
    });
}

bool Config::rename_timer(const TimerRef& timer, const QString& name) {
    return edit_timer(timer, [&name](auto& t) {
        if (t.name == name) return false;
        t.name = name;
        return true;
    });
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
    static Config instance;
    return instance;
}

}  // namespace velmora
