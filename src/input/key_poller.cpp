#include "input/key_poller.h"

#include <QTimer>
#include <algorithm>
#include <exception>
#include <iostream>
#include <set>
#include <string>

#include "base/clock.h"
#include "base/constants.h"
#include "config/config_owner.h"
#include "base/hotkey_string.h"
#include "input/key_poller_host.h"
#include "input/key_state.h"
#include "input/status_track_key.h"
#include "input/toggle_conflict.h"
#include "platform/desktop.h"

namespace velmora {

namespace {

constexpr int VK_RETURN = 0x0D;
constexpr qint64 TOGGLE_DEBOUNCE_MS = 250;

// One key's action into the view window: its failure must not cost the other
// keys of the same tick. Each kind of failure is reported once.
template <typename F>
void call_host(const char* what, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        static std::set<std::string> reported;
        if (reported.insert(what).second)
            std::cerr << "velmora: key action '" << what << "' failed: " << e.what() << std::endl;
    } catch (...) {
        static std::set<std::string> reported;
        if (reported.insert(what).second)
            std::cerr << "velmora: key action '" << what << "' failed" << std::endl;
    }
}

// Looks the key of a normalised hotkey string up; nullopt when it has no code.
std::optional<KeyPoller::ToggleBinding> watchable(const QString& combo) {
    if (combo.isEmpty()) return std::nullopt;
    const HotkeyParts parts = split_hotkey(combo);
    const auto it = KEY_TO_VK().constFind(parts.key);
    if (it == KEY_TO_VK().constEnd()) return std::nullopt;
    return KeyPoller::ToggleBinding{it.value(), parts.mods};
}

}  // namespace

KeyPoller::KeyPoller(KeyPollerHost* overlay, QObject* parent)
    : QObject(parent), _overlay(overlay), _timer(new QTimer(this)) {
    _timer->setInterval(KEY_POLLER_INTERVAL_MS);
    connect(_timer, &QTimer::timeout, this, &KeyPoller::tick);
    ensure_no_toggle_conflict();
    rebuild();
}

KeyPoller::~KeyPoller() {
    if (_keys_watched) platform::desktop().watch_keys({});
}

void KeyPoller::start() {
    _started = true;
    _timer->start();
    // Where the platform reports key changes, polling pauses while no key is
    // held and resumes at the next change: a press edge is still seen within
    // one interval, and an idle keyboard costs no wake-ups.
    if (!_keys_watched)
        _keys_watched = platform::desktop().watch_keys([this] { _on_keys_changed(); });
}

void KeyPoller::stop() {
    _started = false;
    _timer->stop();
    if (_keys_watched) platform::desktop().watch_keys({});
    _keys_watched = false;
}

bool KeyPoller::is_active() const { return _started; }

bool KeyPoller::is_polling() const { return _timer->isActive(); }

void KeyPoller::_on_keys_changed() {
    if (!_started || _timer->isActive()) return;
    _timer->start();
    // Polled after the event batch in hand is done, not from inside it.
    QMetaObject::invokeMethod(this, [this] {
        if (_started) tick();
    }, Qt::QueuedConnection);
}

void KeyPoller::rebuild() {
    _bindings.clear();
    _prev_down.clear();
    // The conflict rule runs before the toggle binding is taken, so a pause key
    // that the rule resets never stays bound to a hotkey-timer key.
    ensure_no_toggle_conflict();

    for (const KeyedHotkeyTimer& t : config().model().hotkey_timers) {
        const QString combo = normalize_hotkey_string(t.key);
        if (combo.isEmpty() || _prev_down.contains(combo)) continue;
        const auto code = watchable(combo);
        if (!code) continue;  // wheel names and keys outside the table
        _bindings.append({combo, code->vk, code->mods});
        _prev_down.insert(combo, false);
    }
    std::sort(_bindings.begin(), _bindings.end(), [](const Binding& a, const Binding& b) {
        if (a.mods.size() != b.mods.size()) return a.mods.size() > b.mods.size();
        return a.combo < b.combo;
    });

    _toggle_binding.reset();
    QString text = config().model().hotkeys.toggle_key;
    if (text.trimmed().isEmpty()) text = QStringLiteral("Pause");
    _toggle_binding = watchable(normalize_hotkey_string(text));
    _toggle_prev = false;
}

bool KeyPoller::_mods_match(const QStringList& required, const QStringList& held) {
    for (const QString& mod : MODIFIER_ORDER)
        if (required.contains(mod) != held.contains(mod)) return false;
    return true;
}

bool KeyPoller::_combo_down(int vk, const QStringList& mods, const QStringList& held) const {
    return is_down(vk) && _mods_match(mods, held);
}

void KeyPoller::tick() {
    // One modifier reading per tick keeps every check of this tick consistent.
    const QStringList held = mods_now();
    _tick_toggle(held);
    _tick_status_track(held);
    _tick_enter();
    _tick_bindings(held);
    // Every watched key was seen up (edges stay exact); the next key change
    // wakes the poller again.
    if (_keys_watched && !platform::desktop().any_key_down()) _timer->stop();
}

void KeyPoller::_tick_toggle(const QStringList& held) {
    if (!_toggle_binding) return;
    const bool down = _combo_down(_toggle_binding->vk, _toggle_binding->mods, held);
    if (down && !_toggle_prev) {
        const qint64 now_ms = clock::monotonic_ms();
        const qint64 last_ms = qRound64(toggle_last_ts * 1000.0);
        if (toggle_last_ts == 0 || now_ms - last_ms >= TOGGLE_DEBOUNCE_MS) {
            toggle_last_ts = now_ms / 1000.0;
            if (_overlay) call_host("pause", [this] { _overlay->toggle_global_pause(); });
        }
    }
    _toggle_prev = down;
}

void KeyPoller::_tick_status_track(const QStringList& held) {
    bool down = false;
    if (const auto code = watchable(get_status_track_toggle_key()))
        down = _combo_down(code->vk, code->mods, held);
    if (down && !_status_track_prev && _overlay)
        call_host("status target", [this] { _overlay->toggle_status_fixed_target(); });
    _status_track_prev = down;
}

void KeyPoller::_tick_enter() {
    const bool down = is_down(VK_RETURN);
    if (down && !_enter_prev && _overlay)
        call_host("chat enter", [this] { _overlay->notify_chat_enter_pressed(); });
    _enter_prev = down;
}

void KeyPoller::_tick_bindings(const QStringList& held) {
    // A copy: the host may rebuild the bindings from inside spawn_dynamic_slot.
    const QList<Binding> bindings = _bindings;
    // One reading per key, so "J" and "Alt+J" judge the same press alike.
    QHash<int, bool> key_down;
    for (const Binding& b : bindings) {
        auto it = key_down.constFind(b.vk);
        if (it == key_down.constEnd()) it = key_down.insert(b.vk, is_down(b.vk));
        const bool down = it.value();
        // Only the key's own press counts, with the modifiers held at that
        // moment: letting go of Alt while J is still held is no new press of J,
        // so one press starts at most one timer.
        if (down && !_prev_down.value(b.combo, false) && _mods_match(b.mods, held) && _overlay &&
            config().hotkey_timer_enabled(b.combo))
            call_host("hotkey card", [&] { _overlay->spawn_dynamic_slot(b.combo); });
        _prev_down[b.combo] = down;
    }
}

}  // namespace velmora
