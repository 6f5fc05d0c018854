// Pauses the timers when the game's status readout is lost, and resumes them
// only when the same character is back.
#include "app/clock.h"
#include "config/config.h"
#include "config/config_access.h"
#include "integration/status_tab.h"
#include "overlay/overlay.h"
#include "overlay/status_signature.h"
#include "settings/settings_window.h"

namespace velmora {

// Null until the settings window exists. The tick takes null as "nothing known", which is not the
// same as a lost readout.
StatusTab* Overlay::_status_auto_pause_tab() const {
    return _settings_win ? _settings_win->tab_status : nullptr;
}

// The last good identity is left alone on purpose: without one the tick refuses to time a loss, so
// wiping it here would delay detection until the next ready snapshot.
void Overlay::_clear_auto_status_pause_state() {
    _auto_status_paused = false;
    _auto_status_pause_missing_since = 0.0;
    _auto_status_pause_resume_snapshot.clear();
    _auto_status_pause_resume_hits = 0;
}

// Each run either restarts the loss timer, lets it go on, pauses, or counts towards a resume. Time
// is taken from the monotonic clock in seconds, so changes to the wall clock cannot trigger a
// pause.
void Overlay::_tick_auto_status_pause() {
    if (!cfg_bool("auto_status_pause_enabled", true)) {
        _clear_auto_status_pause_state();
        return;
    }
    // The game has to be in front only for detecting a loss. While a pause is held the checks go
    // on behind other windows, so the resume is still noticed.
    if (!_auto_status_paused && !_is_ragnarok_foreground_for_dynamic_hotkey()) {
        _auto_status_pause_missing_since = 0.0;
        return;
    }
    StatusTab* tab = _status_auto_pause_tab();
    if (!tab) {
        _auto_status_pause_missing_since = 0.0;
        return;
    }
    const std::optional<QVariantMap> live = tab->try_live_snapshot();
    // No snapshot at all proves nothing, so the loss timer restarts. Only a snapshot that arrives
    // but is not ready counts as a loss.
    if (!live) {
        _auto_status_pause_missing_since = 0.0;
        return;
    }
    const QVariant snapshot = *live;
    const double now = clock::monotonic_ms() / 1000.0;

    if (status_snapshot_ready(snapshot)) {
        if (_auto_status_paused) {
            if (_status_auto_pause_matches_resume_snapshot(snapshot, _auto_status_pause_resume_snapshot)) {
                // Two matches are needed: the first raises the count to 1 and returns, the second
                // reaches 2 and resumes. A mismatch or an unready snapshot in between sets it back
                // to 0.
                if (++_auto_status_pause_resume_hits < 2) return;
                _clear_auto_status_pause_state();
                _auto_status_pause_last_ok_snapshot = status_identity(snapshot);
                // The pause may have been lifted by other means meanwhile; then only the held
                // state ends, without a toast.
                if (cfg_bool("global_paused", false)) {
                    set_global_pause(false);
                    _show_mode_toast(QStringLiteral("▶ 자동 재개됨"), QStringLiteral("resume"), false);
                }
            } else {
                _auto_status_pause_resume_hits = 0;  // another character keeps the pause
            }
            return;
        }
        _auto_status_pause_last_ok_snapshot = status_identity(snapshot);
        _auto_status_pause_missing_since = 0.0;
        _auto_status_pause_resume_hits = 0;
        return;
    }

    if (_auto_status_paused) {
        _auto_status_pause_resume_hits = 0;
        return;
    }
    const QVariantMap s = snapshot.toMap();
    // A loss is not timed while already paused, before a first good identity was seen, or with
    // tracking switched off. A snapshot without the tracking key counts as tracked.
    if (cfg_bool("global_paused", false) || _auto_status_pause_last_ok_snapshot.isEmpty() ||
        (s.contains("tracking_enabled") && !s.value("tracking_enabled").toBool())) {
        _auto_status_pause_missing_since = 0.0;
        return;
    }
    // Zero stands for "not missing", so the first unready snapshot only sets the start time. With
    // a limit of 5, a loss first seen at 100.0 pauses at the first tick from 105.0 on.
    if (_auto_status_pause_missing_since == 0.0) {
        _auto_status_pause_missing_since = now;
        return;
    }
    if (now - _auto_status_pause_missing_since < _auto_status_pause_sec) return;
    _auto_status_paused = true;
    _auto_status_pause_resume_snapshot = _auto_status_pause_last_ok_snapshot;
    _auto_status_pause_resume_hits = 0;
    set_global_pause(true);
    _show_mode_toast(QStringLiteral("⏸ 자동 일시정지"), QStringLiteral("pause"), true);
}

void Overlay::set_auto_status_pause_enabled(bool enabled) {
    const bool before = cfg_bool("auto_status_pause_enabled", true);
    CFG["auto_status_pause_enabled"] = enabled;
    if (before != enabled) save_cfg_logged(CFG);
    // Read before the clearing below, which resets the flag. Only a pause held by this feature is
    // lifted when it is switched off; a manual one stays.
    const bool was_holding = _auto_status_paused;
    _clear_auto_status_pause_state();
    if (!enabled && was_holding && cfg_bool("global_paused", false)) {
        set_global_pause(false);
        _show_mode_toast(QStringLiteral("▶ 자동 일시정지 OFF"), QStringLiteral("resume"), false);
    }
    if (_settings_win) _settings_win->_refresh_hotkeys_ui();
}

}  // namespace velmora
