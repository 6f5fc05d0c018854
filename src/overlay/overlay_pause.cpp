// Global pause, chat mode, the status-track key and the mode toasts.
#include "base/clock.h"
#include "base/constants.h"
#include "base/rounding.h"
#include "base/app_paths.h"
#include "config/config.h"
#include "config/config_access.h"
#include "config/json_store.h"
#include "config/presets.h"
#include "base/hotkey_string.h"
#include "input/status_track_key.h"
#include "input/toggle_conflict.h"
#include "integration/status_tab.h"
#include "overlay/cards/drag_background_panel.h"
#include "overlay/cards/dynamic_buff.h"
#include "overlay/cards/fixed_buff.h"
#include "overlay/cards/hotkey_border_overlay.h"
#include "overlay/cards/pause_toast_popup.h"
#include "overlay/cards/stopwatch.h"
#include "overlay/overlay.h"
#include "overlay/view_owner_proxy.h"

#include <QFileInfo>
#include <QTimer>

namespace velmora {

namespace {

// Notes whether the card was running before stopping it, since the flag is overwritten on the next
// line. A null card leaves no entry, which thaw_card later reads as "not running".
template <typename Card>
void freeze_card(Card* card, QMap<QString, bool>& snapshot, const QString& key) {
    if (!card) return;
    snapshot[key] = card->running;
    card->running = false;
    card->timer->stop();
    card->_silence();
    card->update();
}

// Restores the noted state; a card without an entry stays stopped. The timer starts with a whole
// interval: a card frozen 400 ms into a second still waits 1000 ms after the resume for its next
// tick.
template <typename Card>
void thaw_card(Card* card, const QMap<QString, bool>& snapshot, const QString& key) {
    if (!card) return;
    card->running = snapshot.value(key, false);
    if (card->running)
        card->timer->start(1000);
    else
        card->timer->stop();
    card->update();
}

}  // namespace

// Returns at once when the state is unchanged. That protects the snapshot: pausing twice would
// note all cards as stopped, and the resume would then start none of them.
void Overlay::set_global_pause(bool paused) {
    if (cfg_bool("global_paused", false) == paused) return;
    CFG["global_paused"] = paused;
    save_cfg_logged(CFG);

    StatusTab* tab = _settings_status_tab();
    if (paused) {
        // Filled from scratch and assigned as a whole, so no entry of an earlier pause or of a
        // removed card survives.
        PauseSnapshot snap;
        if (stopwatch) {
            snap.stopwatch_running = stopwatch->running;
            stopwatch->_stop_run();
            stopwatch->update();
        }
        for (auto it = fixed_widgets.begin(); it != fixed_widgets.end(); ++it)
            freeze_card<FixedBuff>(it.value(), snap.fixed, it.key());
        for (auto it = dynamic_widgets.begin(); it != dynamic_widgets.end(); ++it)
            freeze_card<DynamicBuff>(it.value(), snap.dynamic, it.key());
        _pause_snapshot = snap;
        if (tab) tab->set_global_paused(true);
    } else {
        if (stopwatch) {
            if (_pause_snapshot.stopwatch_running) {
                stopwatch->_start_run();
            } else {
                stopwatch->_clock.invalidate();
                stopwatch->running = false;
                stopwatch->timer->stop();
            }
            stopwatch->update();
        }
        for (auto it = fixed_widgets.begin(); it != fixed_widgets.end(); ++it)
            thaw_card<FixedBuff>(it.value(), _pause_snapshot.fixed, it.key());
        for (auto it = dynamic_widgets.begin(); it != dynamic_widgets.end(); ++it)
            thaw_card<DynamicBuff>(it.value(), _pause_snapshot.dynamic, it.key());
        // From here on runs_at_resume() answers false for each card until the next pause takes a
        // new snapshot.
        _pause_snapshot = {};
        if (tab) tab->set_global_paused(false);
    }
    if (SettingsPanel* panel = settings_panel()) panel->refresh_pause_controls();
    update_hotkeys_indicator();
    // A resume removes whatever toast is showing. Callers that announce the resume must therefore
    // show their toast after this method, not before.
    if (!paused) _clear_mode_toast();
}

bool Overlay::timers_frozen() const { return cfg_bool("global_paused", false); }

// Cards are found by address to get the key their snapshot entry is filed under. The null checks
// keep a null argument from matching an empty card pointer; null and unknown cards give false.
bool Overlay::runs_at_resume(const QWidget* card) const {
    if (card && card == stopwatch.data()) return _pause_snapshot.stopwatch_running;
    for (auto it = fixed_widgets.cbegin(); it != fixed_widgets.cend(); ++it)
        if (card && it.value().data() == card) return _pause_snapshot.fixed.value(it.key(), false);
    for (auto it = dynamic_widgets.cbegin(); it != dynamic_widgets.cend(); ++it)
        if (card && it.value().data() == card) return _pause_snapshot.dynamic.value(it.key(), false);
    return false;
}

// Changes only the snapshot, so the card itself stays as it is until the resume applies the entry.
// A card that is on no list is ignored.
void Overlay::set_runs_at_resume(const QWidget* card, bool run) {
    if (!card) return;
    if (card == stopwatch.data()) {
        _pause_snapshot.stopwatch_running = run;
        return;
    }
    for (auto it = fixed_widgets.cbegin(); it != fixed_widgets.cend(); ++it)
        if (it.value().data() == card) {
            _pause_snapshot.fixed[it.key()] = run;
            return;
        }
    for (auto it = dynamic_widgets.cbegin(); it != dynamic_widgets.cend(); ++it)
        if (it.value().data() == card) {
            _pause_snapshot.dynamic[it.key()] = run;
            return;
        }
}

bool Overlay::auto_pause_game_in_front() { return _is_ragnarok_foreground_for_dynamic_hotkey(); }

StatusTab* Overlay::auto_pause_status_tab() const { return _settings_status_tab(); }

void Overlay::auto_pause_apply(bool paused, const QString& toast, const QString& kind,
                               bool persistent) {
    // The order matters: a resume clears the current toast, so one shown before this call would
    // vanish at once.
    set_global_pause(paused);
    _show_mode_toast(toast, kind, persistent);
}

void Overlay::auto_pause_settings_changed() {
    if (SettingsPanel* panel = settings_panel()) panel->refresh_pause_controls();
}

// Flips the state held in the config, whoever set it, so the key also ends a pause that was
// applied automatically.
void Overlay::toggle_global_pause() {
    _auto_pause->clear();
    const bool now = !cfg_bool("global_paused", false);
    set_global_pause(now);
    _show_pause_toast(now);
}

void Overlay::_show_pause_toast(bool paused) {
    if (paused)
        _show_mode_toast(QStringLiteral("⏸ 일시정지"), QStringLiteral("pause"), true);
    else
        _show_mode_toast(QStringLiteral("▶ 재개됨"), QStringLiteral("resume"), false);
}

// At most one toast is current, so the old one is dropped first. A persistent toast stays until it
// is cleared or replaced; others close after 1000 ms.
void Overlay::_show_mode_toast(const QString& text, const QString& kind, bool persistent) {
    _clear_mode_toast();
    auto* toast = new PauseToastPopup();
    toast->set_text(text);
    // Has to be set before the placement below, which works on the current toast and does nothing
    // without one.
    _pause_toast = toast;
    _pause_toast_kind = kind;
    _place_mode_toast();
    toast->show();
    toast->raise();
    if (!persistent) {
        // The timer holds on to its own toast, not to the current one. If a resume toast is
        // replaced after 600 ms, its timer at 1000 ms finds it deleted and leaves the newer toast
        // alone.
        QPointer<PauseToastPopup> guard(toast);
        QTimer::singleShot(1000, this, [this, guard] {
            if (!guard) return;
            if (_pause_toast == guard) {
                _pause_toast = nullptr;
                _pause_toast_kind.clear();
            }
            guard->close();
            guard->deleteLater();
        });
    }
}

// An empty list clears any toast; otherwise only a toast of a listed kind goes.
void Overlay::_clear_mode_toast(const QStringList& kinds) {
    if (!_pause_toast) return;
    if (!kinds.isEmpty() && !kinds.contains(_pause_toast_kind)) return;
    // The members are reset before closing, so nothing that runs during the close finds this toast
    // as the current one.
    PauseToastPopup* toast = _pause_toast;
    _pause_toast = nullptr;
    _pause_toast_kind.clear();
    toast->close();
    toast->deleteLater();
}

// The toast sits above the first visible card in layout order, else above any visible card, else
// above the view itself.
void Overlay::_place_mode_toast() {
    if (!_pause_toast) return;
    _pause_toast->adjustSize();
    const QSize ts = _pause_toast->sizeHint().expandedTo(_pause_toast->size());
    QWidget* target = nullptr;
    for (QWidget* w : cards_in_layout_order())
        if (w->isVisible()) {
            target = w;
            break;
        }
    if (!target) {
        QList<QWidget*> candidates;
        candidates << stopwatch.data();
        for (FixedBuff* c : fixed_widgets) candidates << c;
        for (DynamicBuff* c : dynamic_widgets) candidates << c;
        for (QWidget* w : candidates)
            if (w && w->isVisible()) {
                target = w;
                break;
            }
    }
    QWidget* anchor = target ? target : this;
    const QPoint top_left = anchor->mapToGlobal(QPoint(0, 0));
    // Centred on the anchor, with a gap of 6 pixels above it. An anchor at (300, 200), 200 wide,
    // and a toast of 120 by 30 give x = 300 + 40 = 340 and y = 200 - 30 - 6 = 164. A wider toast
    // gives a negative offset and sticks out on both sides.
    const int x = top_left.x() + floor_div(anchor->width() - ts.width(), 2);
    const int y = top_left.y() - ts.height() - 6;
    _pause_toast->move(x, y);
}

// Pause outranks chat mode: while paused the status tab is not even asked. Repeated calls are
// expected and leave a fitting toast in place.
void Overlay::update_input_mode_indicator() {
    const bool paused = cfg_bool("global_paused", false);
    bool chat = false;
    if (!paused) {
        chat = is_chat_mode_active();
    }
    // The cards draw the mode: repainted when it changes, not on every run.
    const QString mode = paused ? "pause" : (chat ? "chat" : "none");
    // The border doubles as the memory of the last mode drawn, so the comparison must come before
    // set_mode() below.
    const bool mode_changed = hotkey_border->mode() != mode;
    if (mode_changed) {
        bg_panel->update();
        hotkey_border->set_mode(mode);
        if (stopwatch) stopwatch->update();
        for (FixedBuff* c : fixed_widgets)
            if (c) c->update();
        for (DynamicBuff* c : dynamic_widgets)
            if (c) c->update();
    }

    // A toast is a window of its own and would otherwise stay on screen without the view. Once the
    // view shows again, the next call finds no toast and makes a new one.
    if (!isVisible() || !_should_show_view_by_foreground()) {
        _clear_mode_toast();
        if (mode_changed) update();
        return;
    }
    if (paused) {
        // Compared by kind, not by text: the automatic pause also uses "pause", so its own wording
        // is kept and the toast is merely moved along.
        if (!_pause_toast || _pause_toast_kind != "pause")
            _show_mode_toast(QStringLiteral("⏸ 일시정지"), QStringLiteral("pause"), true);
        else
            _place_mode_toast();
    } else if (chat) {
        if (!_pause_toast || _pause_toast_kind != "chat")
            _show_mode_toast(QStringLiteral("💬 채팅모드"), QStringLiteral("chat"), true);
        else
            _place_mode_toast();
    } else {
        // A "resume" toast is not listed, so it may finish its own second on screen.
        _clear_mode_toast({QStringLiteral("pause"), QStringLiteral("chat")});
    }
    if (mode_changed) update();
}

// Can build the settings window, hidden, when the caller allows it; the result may still be null.
// The chat setting is handed to the tab on each call, so the tab follows the config.
StatusTab* Overlay::_status_tab_for_chat_mode(bool create_if_missing) {
    if (!settings_panel()) {
        if (!create_if_missing) return nullptr;
        SettingsPanel* panel = _ensure_settings_window();
        StatusTab* created = panel ? panel->panel_status_tab() : nullptr;
        if (created && _owner_proxy) created->set_external_owner_hwnd(_owner_proxy->hwnd());
    }
    StatusTab* tab = _settings_status_tab();
    if (tab) tab->set_chat_mode_enabled(cfg_bool("chat_mode_enabled", true));
    return tab;
}

// Never creates the settings window: without a status tab the answer is simply false, as it is
// when the snapshot has no chat_mode entry.
bool Overlay::is_chat_mode_active() {
    if (!cfg_bool("chat_mode_enabled", true)) return false;
    StatusTab* tab = _settings_status_tab();
    if (!tab) return false;
    const QVariantMap snap = tab->get_live_snapshot();
    return snap.value(QStringLiteral("chat_mode")).toBool();
}

void Overlay::notify_chat_enter_pressed() {
    if (!cfg_bool("chat_mode_enabled", true)) return;
    if (!_is_ragnarok_foreground_for_dynamic_hotkey()) return;
    // Unlike the query above, a key press may create the settings window, because the tab is
    // needed to take the event.
    if (StatusTab* tab = _status_tab_for_chat_mode(true)) tab->notify_chat_enter_pressed();
}

// The qualified name is required here and in the two forwarders below: unqualified, the call would
// find the member itself and recurse.
QString Overlay::_get_status_track_toggle_key() const { return ::velmora::_get_status_track_toggle_key(); }

void Overlay::toggle_status_fixed_target() {
    const double now = clock::monotonic_ms() / 1000.0;
    // Presses within 0.25 s of the last accepted one are dropped, and a dropped press does not
    // extend the wait. After one at 10.00 s, 10.20 is ignored and 10.30 is accepted.
    if (_status_toggle_guard_ts > 0 && now - _status_toggle_guard_ts < 0.25) return;
    _status_toggle_guard_ts = now;
    if (!settings_panel()) _status_tab_for_chat_mode(true);
    if (StatusTab* tab = _settings_status_tab()) tab->toggle_fixed_target_from_foreground();
}

bool Overlay::_has_toggle_conflict(const QString& toggle_key) const {
    return ::velmora::_has_toggle_conflict(toggle_key);
}

bool Overlay::_ensure_no_toggle_conflict() { return ::velmora::_ensure_no_toggle_conflict(); }

}  // namespace velmora
