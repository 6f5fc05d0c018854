#include "overlay/auto_pause.h"

#include "base/clock.h"
#include "config/config_owner.h"
#include "integration/status_tab.h"
#include "overlay/status_signature.h"

#include <QTimer>

namespace velmora {

AutoPause::AutoPause(AutoPauseHost& host, QObject* parent) : QObject(parent), _host(host) {
    _timer = new QTimer(this);
    _timer->setInterval(200);
    connect(_timer, &QTimer::timeout, this, &AutoPause::tick);
    _timer->start();
}

void AutoPause::clear() {
    _paused = false;
    _missing_since = 0.0;
    _resume_snapshot.clear();
    _resume_hits = 0;
}

void AutoPause::tick() {
    if (!config().model().hotkeys.auto_status_pause_enabled) {
        clear();
        return;
    }
    if (!_paused && !_host.auto_pause_game_in_front()) {
        _missing_since = 0.0;
        return;
    }
    StatusTab* tab = _host.auto_pause_status_tab();
    if (!tab) {
        _missing_since = 0.0;
        return;
    }
    const std::optional<QVariantMap> live = tab->try_live_snapshot();
    if (!live) {
        _missing_since = 0.0;
        return;
    }
    const QVariant snapshot = *live;
    const double now = clock::monotonic_ms() / 1000.0;

    if (status_snapshot_ready(snapshot)) {
        if (_paused) {
            if (status_auto_pause_matches_resume_snapshot(snapshot, _resume_snapshot)) {
                if (++_resume_hits < 2) return;
                clear();
                _last_ok_snapshot = status_identity(snapshot);
                _candidate_snapshot = _last_ok_snapshot;
                if (config().model().hotkeys.global_paused)
                    _host.auto_pause_apply(false, QStringLiteral("▶ 자동 재개됨"),
                                           QStringLiteral("resume"), false);
            } else {
                _resume_hits = 0;  // another character keeps the pause
            }
            return;
        }
        // One read can be off (the cursor over the name box): only a read
        // that the one before it matches becomes the reference.
        if (status_auto_pause_matches_resume_snapshot(snapshot, _candidate_snapshot))
            _last_ok_snapshot = status_identity(snapshot);
        _candidate_snapshot = status_identity(snapshot);
        _missing_since = 0.0;
        _resume_hits = 0;
        return;
    }

    _candidate_snapshot.clear();
    if (_paused) {
        _resume_hits = 0;
        return;
    }
    const QVariantMap s = snapshot.toMap();
    if (config().model().hotkeys.global_paused || _last_ok_snapshot.isEmpty() ||
        (s.contains("tracking_enabled") && !s.value("tracking_enabled").toBool())) {
        _missing_since = 0.0;
        return;
    }
    if (_missing_since == 0.0) {
        _missing_since = now;
        return;
    }
    if (now - _missing_since < _delay_sec) return;
    _paused = true;
    _resume_snapshot = _last_ok_snapshot;
    _resume_hits = 0;
    _host.auto_pause_apply(true, QStringLiteral("⏸ 자동 일시정지"), QStringLiteral("pause"), true);
}

void AutoPause::set_enabled(bool enabled) {
    config().set_auto_status_pause_enabled(enabled);
    const bool was_holding = _paused;
    clear();
    if (!enabled && was_holding && config().model().hotkeys.global_paused)
        _host.auto_pause_apply(false, QStringLiteral("▶ 자동 일시정지 OFF"),
                               QStringLiteral("resume"), false);
    _host.auto_pause_settings_changed();
}

}  // namespace velmora
