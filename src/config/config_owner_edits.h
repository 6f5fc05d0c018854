#pragma once

// The owner's one way to edit a timer and one way to edit a settings group,
// shared by its operation files.
#include "config/config.h"
#include "config/config_owner.h"

#include <type_traits>
#include <utility>

namespace velmora {

// Sets `field` to `value`; true when that changed it.
template <typename T, typename V>
bool assign(T& field, const V& value) {
    if (field == value) return false;
    field = value;
    return true;
}

// An edit of one kind of timer; the other kind has no such field.
template <typename Timer, typename Edit>
auto only_on(Edit edit) {
    return [edit](auto& t) {
        if constexpr (std::is_same_v<std::decay_t<decltype(t)>, Timer>)
            return edit(t);
        else
            return false;
    };
}

template <typename Edit>
bool Config::edit_timer(const TimerRef& timer, Edit edit) {
    model();
    auto store = [&](auto* t, Json* rec) {
        if (!t || !rec || !edit(*t)) return false;
        *rec = t->to_json();
        save_cfg_logged(CFG);
        return true;
    };
    if (timer.kind == TimerRef::Kind::Click) {
        const auto [t, rec] = click_timer_record(timer.id);
        return store(t, rec);
    }
    const auto [t, rec] = hotkey_timer_record(timer.id);
    return store(t, rec);
}

template <typename Group, typename Edit>
bool Config::edit_group(Group ConfigModel::*group, Edit edit) {
    model();
    Group edited = model_.*group;
    edit(edited);
    if (edited == model_.*group) return false;
    edited.write_into(CFG);
    model_.*group = std::move(edited);
    save_cfg_logged(CFG);
    return true;
}

}  // namespace velmora
