#include "config/timer_records.h"

#include "config/stored_fields.h"

namespace velmora {

namespace {

// Both kinds share their fields; only the defaults differ.
template <typename Timer>
void read_common(Timer& t, const Json& r) {
    const Timer d;
    t.name = stored_text(r, "name", d.name);
    t.icon = stored_text(r, "icon", d.icon);
    t.duration = stored_int(r, "duration", d.duration);
    t.alert_sec = stored_int(r, "alert_sec", d.alert_sec);
    t.sound = stored_text(r, "sound", d.sound);
    t.vol = stored_int(r, "vol", d.vol);
    t.repeat = stored_flag(r, "repeat", d.repeat);
}

template <typename Timer>
void write_common(const Timer& t, Json& r) {
    const Timer d;
    write_text(r, "name", t.name, d.name);
    write_text(r, "icon", t.icon, d.icon);
    write_int(r, "duration", t.duration, d.duration);
    write_int(r, "alert_sec", t.alert_sec, d.alert_sec);
    write_text(r, "sound", t.sound, d.sound);
    write_int(r, "vol", t.vol, d.vol);
    write_flag(r, "repeat", t.repeat, d.repeat);
}

}  // namespace

ClickTimer ClickTimer::from_json(const Json& record) {
    ClickTimer t;
    t.stored = record.is_object() ? record : Json::object();
    t.id = stored_text(t.stored, "id", {});
    t.show = stored_flag(t.stored, "show", true);
    read_common(t, t.stored);
    return t;
}

Json ClickTimer::to_json() const {
    Json r = stored;
    write_text(r, "id", id, {});
    write_flag(r, "show", show, true);
    write_common(*this, r);
    return r;
}

HotkeyTimer HotkeyTimer::from_json(const Json& record) {
    HotkeyTimer t;
    t.stored = record.is_object() ? record : Json::object();
    read_common(t, t.stored);
    t.enabled = stored_flag(t.stored, "enabled", true);
    return t;
}

Json HotkeyTimer::to_json() const {
    Json r = stored;
    write_common(*this, r);
    write_flag(r, "enabled", enabled, true);
    return r;
}

}  // namespace velmora
