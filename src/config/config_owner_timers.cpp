/*
 * Finds the stored record of a timer and edits click and hotkey timers. Operations that add, move
 * or remove a timer make the same change in model_ and in CFG before saving, so the two stay in
 * step. The record lookups use model_ as it stands, so model() has to run before them, as
 * edit_timer() does.
 */
#include "config/config_owner.h"

#include "base/clock.h"
#include "config/config.h"
#include "config/config_owner_edits.h"

#include <QSet>

#include <algorithm>

namespace velmora {

namespace {

// The stored member under `key` when it is of the given kind, else null.
Json* stored_member(const char* key, bool array) {
    const auto it = CFG.find(key);
    if (it == CFG.end() || (array ? !it->is_array() : !it->is_object())) return nullptr;
    return &*it;
}

}  // namespace

// The model's click timers stand in the order of the stored list, one per
// element, so a timer's record is the element at its index.
std::pair<ClickTimer*, Json*> Config::click_timer_record(const QString& id) {
    auto& timers = model_.click_timers;
    const auto it = std::find_if(timers.begin(), timers.end(), [&](const ClickTimer& t) { return t.id == id; });
    Json* list = stored_member("fixed_buffs", true);
    // With no match this equals the number of timers, and the test below rejects that case before
    // the index is used.
    const auto index = std::size_t(it - timers.begin());
    if (it == timers.end() || !list || index >= list->size()) return {nullptr, nullptr};
    return {&*it, &(*list)[index]};
}

std::pair<HotkeyTimer*, Json*> Config::hotkey_timer_record(const QString& key) {
    HotkeyTimer* t = model_.hotkey_timer(key);
    Json* buffs = stored_member("dynamic_buffs", false);
    if (!t || !buffs) return {nullptr, nullptr};
    // Hotkey timers are paired with their records by key, so their order plays no part here.
    const auto rec = buffs->find(ss(key));
    if (rec == buffs->end()) return {nullptr, nullptr};
    return {t, &*rec};
}

bool Config::set_timer_sound(const TimerRef& timer, const QString& sound, int vol, bool repeat_off) {
    return edit_timer(timer, [&](auto& t) {
        bool changed = assign(t.sound, sound);
        // assign() stands left of || so that it runs even when an earlier field has changed.
        // Written the other way round, a new sound together with a change of volume from 100 to 80
        // would store the sound and skip the volume.
        changed = assign(t.vol, vol) || changed;
        if (repeat_off) changed = assign(t.repeat, false) || changed;
        return changed;
    });
}

bool Config::set_timer_repeat(const TimerRef& timer, bool on) {
    return edit_timer(timer, [on](auto& t) { return assign(t.repeat, on); });
}

bool Config::set_timer_icon(const TimerRef& timer, const QString& icon) {
    return edit_timer(timer, [&icon](auto& t) { return assign(t.icon, icon); });
}

bool Config::set_click_timer_shown(const QString& id, bool shown) {
    // A HotkeyTimer has no show field, so only_on() gives edit_timer() a version for that kind
    // that changes nothing and returns false.
    return edit_timer(TimerRef::click(id), only_on<ClickTimer>([shown](ClickTimer& t) { return assign(t.show, shown); }));
}

bool Config::set_hotkey_timer_enabled(const QString& key, bool enabled) {
    return edit_timer(TimerRef::hotkey(key),
                      only_on<HotkeyTimer>([enabled](HotkeyTimer& t) { return assign(t.enabled, enabled); }));
}

bool Config::rebind_hotkey_timer(const QString& key, const QString& new_key) {
    model();
    auto& timers = model_.hotkey_timers;
    // Returns an iterator, not a bool: end() means that no timer has the key.
    auto has = [&](const QString& k) {
        return std::find_if(timers.begin(), timers.end(), [&](const KeyedHotkeyTimer& t) { return t.key == k; });
    };
    const auto it = has(key);
    Json* stored = stored_member("dynamic_buffs", false);
    if (it == timers.end() || !stored || !stored->contains(ss(key))) return false;
    Json& buffs = *stored;
    // A key found in either place refuses the move, since the write below would replace the other
    // timer's record.
    if (new_key != key && (has(new_key) != timers.end() || buffs.contains(ss(new_key)))) return false;
    // Its own key again: the record goes last, which may leave everything as it was.
    if (new_key == key && it + 1 == timers.end() && std::prev(buffs.end()).key() == ss(key)) return false;

    // The timer is moved out before the erase, which makes the iterator invalid. With F1, F2 and
    // F3 stored, rebinding F1 to F5 leaves F2, F3 and F5 in that order.
    KeyedHotkeyTimer moved{new_key, std::move(it->timer)};
    timers.erase(it);
    timers.push_back(std::move(moved));
    Json rec = std::move(buffs[ss(key)]);
    // The old key goes before the new one is written. When both are the same key, writing first
    // would keep the old place, and the erase would then drop the record.
    buffs.erase(ss(key));
    buffs[ss(new_key)] = std::move(rec);
    save_cfg_logged(CFG);
    return true;
}

QString Config::add_click_timer(const ClickTimer& timer) {
    model();
    QSet<QString> used;
    for (const ClickTimer& t : model_.click_timers) used.insert(t.id);
    // Counts up from the present time until an id is free: at 1000 ms with npc1000 and npc1001
    // taken, the new id is npc1002.
    qint64 ms = clock::wall_ms();
    while (used.contains(QStringLiteral("npc%1").arg(ms))) ++ms;
    const QString id = QStringLiteral("npc%1").arg(ms);

    // Every field is written, in this order, even where it holds the default.
    Json rec = Json::object();
    rec["id"] = ss(id);
    rec["show"] = timer.show;
    rec["name"] = ss(timer.name);
    rec["icon"] = ss(timer.icon);
    rec["duration"] = timer.duration;
    rec["alert_sec"] = timer.alert_sec;
    rec["sound"] = ss(timer.sound);
    rec["vol"] = timer.vol;
    rec["repeat"] = timer.repeat;
    Json* stored = stored_member("fixed_buffs", true);
    if (!stored) {
        // The model has no click timers in this case, because read() takes them only from an
        // array, so both lists start empty and their indexes agree.
        CFG["fixed_buffs"] = Json::array();
        stored = &CFG["fixed_buffs"];
    }
    // The model reads the record first, because the next line moves it away.
    model_.click_timers.push_back(ClickTimer::from_json(rec));
    stored->push_back(std::move(rec));
    save_cfg_logged(CFG);
    return id;
}

bool Config::remove_click_timers(const QString& id) {
    model();
    Json* stored = stored_member("fixed_buffs", true);
    if (!stored) return false;
    Json& list = *stored;
    bool changed = false;
    // Goes backwards so that an erase does not shift the elements still to be checked: removing a
    // from a, b, a erases index 2 and then index 0. The smaller size keeps the index inside both
    // lists.
    for (std::size_t i = std::min(list.size(), model_.click_timers.size()); i-- > 0;) {
        if (model_.click_timers[i].id != id) continue;
        model_.click_timers.erase(model_.click_timers.begin() + std::ptrdiff_t(i));
        list.erase(i);
        changed = true;
    }
    if (changed) save_cfg_logged(CFG);
    return changed;
}

bool Config::set_end_sound(TimerRef::Kind kind, const QString& sound, int vol) {
    model();
    EndSounds e = model_.end_sounds;
    const bool click = kind == TimerRef::Kind::Click;
    // The conditional picks the member itself, not its value, so assign() writes into the copy e.
    bool changed = assign(click ? e.fixed_sound : e.dynamic_sound, sound);
    changed = assign(click ? e.fixed_vol : e.dynamic_vol, vol) || changed;
    if (!changed) return false;
    e.write_into(CFG);
    model_.end_sounds = e;
    save_cfg_logged(CFG);
    return true;
}

}  // namespace velmora
