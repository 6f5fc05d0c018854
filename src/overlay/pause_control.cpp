#include "overlay/pause_control.h"

#include "base/clock.h"
#include "base/rounding.h"
#include "config/config_owner.h"
#include "input/status_track_key.h"
#include "input/toggle_conflict.h"
#include "integration/status_tab.h"
#include "overlay/auto_pause.h"
#include "overlay/card_board.h"
#include "overlay/cards/drag_background_panel.h"
#include "overlay/cards/hotkey_border_overlay.h"
#include "overlay/cards/outline_label.h"
#include "overlay/foreground_visibility.h"
#include "overlay/settings_panel.h"

#include <QTimer>
#include <QWidget>

namespace velmora {

namespace {

template <typename Card>
void freeze_card(Card* card, QMap<QString, bool>& snapshot, const QString& key) {
    if (!card) return;
    snapshot[key] = card->running;
    card->running = false;
    card->timer->stop();
    card->silence();
    card->update();
}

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

PauseControl::PauseControl(QWidget& view, CardBoard& cards, ForegroundVisibility& visibility,
                           AutoPause& auto_pause, SettingsPanelAccess& panels)
    : QObject(&view),
      _view(view),
      _cards(cards),
      _visibility(visibility),
      _auto_pause(auto_pause),
      _panels(panels) {
    _input_mode_indicator_timer = new QTimer(this);
    _input_mode_indicator_timer->setInterval(200);
    connect(_input_mode_indicator_timer, &QTimer::timeout, this,
            &PauseControl::update_input_mode_indicator);
    _input_mode_indicator_timer->start();
}

PauseControl::~PauseControl() {
    if (_pause_toast) delete _pause_toast;
}

void PauseControl::set_global_pause(bool paused) {
    if (!config().set_global_paused(paused)) return;

    StatusTab* tab = _panels.settings_status_tab();
    Stopwatch* stopwatch = _cards.stopwatch();
    if (paused) {
        PauseSnapshot snap;
        if (stopwatch) {
            snap.stopwatch_running = stopwatch->running;
            stopwatch->stop_run();
            stopwatch->update();
        }
        const auto& fixed = _cards.fixed_cards();
        for (auto it = fixed.begin(); it != fixed.end(); ++it)
            freeze_card<FixedBuff>(it.value(), snap.fixed, it.key());
        const auto& dynamic = _cards.dynamic_cards();
        for (auto it = dynamic.begin(); it != dynamic.end(); ++it)
            freeze_card<DynamicBuff>(it.value(), snap.dynamic, it.key());
        _pause_snapshot = snap;
        if (tab) tab->set_global_paused(true);
    } else {
        if (stopwatch) {
            if (_pause_snapshot.stopwatch_running) {
                stopwatch->start_run();
            } else {
                stopwatch->_clock.invalidate();
                stopwatch->running = false;
                stopwatch->timer->stop();
            }
            stopwatch->update();
        }
        const auto& fixed = _cards.fixed_cards();
        for (auto it = fixed.begin(); it != fixed.end(); ++it)
            thaw_card<FixedBuff>(it.value(), _pause_snapshot.fixed, it.key());
        const auto& dynamic = _cards.dynamic_cards();
        for (auto it = dynamic.begin(); it != dynamic.end(); ++it)
            thaw_card<DynamicBuff>(it.value(), _pause_snapshot.dynamic, it.key());
        _pause_snapshot = {};
        if (tab) tab->set_global_paused(false);
    }
    if (SettingsPanel* panel = _panels.settings_panel()) panel->refresh_pause_controls();
    update_input_mode_indicator();
    if (!paused) clear_mode_toast();
}

bool PauseControl::timers_frozen() const { return config().model().hotkeys.global_paused; }

bool PauseControl::runs_at_resume(const QWidget* card) const {
    if (card && card == _cards.stopwatch()) return _pause_snapshot.stopwatch_running;
    const auto& fixed = _cards.fixed_cards();
    for (auto it = fixed.cbegin(); it != fixed.cend(); ++it)
        if (card && it.value().data() == card) return _pause_snapshot.fixed.value(it.key(), false);
    const auto& dynamic = _cards.dynamic_cards();
    for (auto it = dynamic.cbegin(); it != dynamic.cend(); ++it)
        if (card && it.value().data() == card) return _pause_snapshot.dynamic.value(it.key(), false);
    return false;
}

void PauseControl::set_runs_at_resume(const QWidget* card, bool run) {
    if (!card) return;
    if (card == _cards.stopwatch()) {
        _pause_snapshot.stopwatch_running = run;
        return;
    }
    const auto& fixed = _cards.fixed_cards();
    for (auto it = fixed.cbegin(); it != fixed.cend(); ++it)
        if (it.value().data() == card) {
            _pause_snapshot.fixed[it.key()] = run;
            return;
        }
    const auto& dynamic = _cards.dynamic_cards();
    for (auto it = dynamic.cbegin(); it != dynamic.cend(); ++it)
        if (it.value().data() == card) {
            _pause_snapshot.dynamic[it.key()] = run;
            return;
        }
}

void PauseControl::rebind_dynamic(const QString& old_key, const QString& new_key) {
    auto& snap = _pause_snapshot.dynamic;
    if (old_key == new_key || !snap.contains(old_key)) return;
    snap.insert(new_key, snap.take(old_key));
}

void PauseControl::toggle_global_pause() {
    _auto_pause.clear();
    const bool now = !config().model().hotkeys.global_paused;
    set_global_pause(now);
    show_pause_toast(now);
}

void PauseControl::show_pause_toast(bool paused) {
    if (paused)
        show_mode_toast(QStringLiteral("⏸ 일시정지"), QStringLiteral("pause"), true);
    else
        show_mode_toast(QStringLiteral("▶ 재개됨"), QStringLiteral("resume"), false);
}

void PauseControl::show_mode_toast(const QString& text, const QString& kind, bool persistent) {
    clear_mode_toast();
    auto* toast = new PauseToastPopup();
    toast->set_text(text);
    _pause_toast = toast;
    _pause_toast_kind = kind;
    place_mode_toast();
    toast->show();
    toast->raise();
    if (!persistent) {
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

void PauseControl::clear_mode_toast(const QStringList& kinds) {
    if (!_pause_toast) return;
    if (!kinds.isEmpty() && !kinds.contains(_pause_toast_kind)) return;
    PauseToastPopup* toast = _pause_toast;
    _pause_toast = nullptr;
    _pause_toast_kind.clear();
    toast->close();
    toast->deleteLater();
}

void PauseControl::place_mode_toast() {
    if (!_pause_toast) return;
    _pause_toast->adjustSize();
    const QSize ts = _pause_toast->sizeHint().expandedTo(_pause_toast->size());
    QWidget* target = nullptr;
    for (QWidget* w : _cards.cards_in_layout_order())
        if (w->isVisible()) {
            target = w;
            break;
        }
    if (!target) {
        QList<QWidget*> candidates;
        candidates << _cards.stopwatch();
        for (FixedBuff* c : _cards.fixed_cards()) candidates << c;
        for (DynamicBuff* c : _cards.dynamic_cards()) candidates << c;
        for (QWidget* w : candidates)
            if (w && w->isVisible()) {
                target = w;
                break;
            }
    }
    QWidget* anchor = target ? target : &_view;
    const QPoint top_left = anchor->mapToGlobal(QPoint(0, 0));
    const int x = top_left.x() + floor_div(anchor->width() - ts.width(), 2);
    const int y = top_left.y() - ts.height() - 6;
    _pause_toast->move(x, y);
}

void PauseControl::follow_view() {
    if (!_pause_toast) return;
    place_mode_toast();
    _pause_toast->raise();
}

QString PauseControl::toast_text() const {
    return _pause_toast ? _pause_toast->label()->text() : QString();
}

void PauseControl::update_input_mode_indicator() {
    const bool paused = config().model().hotkeys.global_paused;
    bool chat = false;
    if (!paused) {
        chat = is_chat_mode_active();
    }
    // The cards draw the mode: repainted when it changes, not on every run.
    const QString mode = paused ? "pause" : (chat ? "chat" : "none");
    HotkeyBorderOverlay* border = _cards.hotkey_border();
    const bool mode_changed = border->mode() != mode;
    if (mode_changed) {
        _cards.bg_panel()->update();
        border->set_mode(mode);
        border->update();
        if (Stopwatch* stopwatch = _cards.stopwatch()) stopwatch->update();
        for (FixedBuff* c : _cards.fixed_cards())
            if (c) c->update();
        for (DynamicBuff* c : _cards.dynamic_cards())
            if (c) c->update();
    }

    if (!_view.isVisible() || !_visibility.should_show_view_by_foreground()) {
        clear_mode_toast();
        if (mode_changed) _view.update();
        return;
    }
    if (paused) {
        if (!_pause_toast || _pause_toast_kind != "pause")
            show_mode_toast(QStringLiteral("⏸ 일시정지"), QStringLiteral("pause"), true);
        else
            place_mode_toast();
    } else if (chat) {
        if (!_pause_toast || _pause_toast_kind != "chat")
            show_mode_toast(QStringLiteral("💬 채팅모드"), QStringLiteral("chat"), true);
        else
            place_mode_toast();
    } else {
        clear_mode_toast({QStringLiteral("pause"), QStringLiteral("chat")});
    }
    if (mode_changed) _view.update();
}

StatusTab* PauseControl::status_tab_for_chat_mode(bool create_if_missing) {
    if (!_panels.settings_panel()) {
        if (!create_if_missing) return nullptr;
        SettingsPanel* panel = _panels.ensure_settings_window();
        StatusTab* created = panel ? panel->panel_status_tab() : nullptr;
        if (created && _visibility.has_owner_window())
            created->set_external_owner_hwnd(_visibility.owner_hwnd());
    }
    StatusTab* tab = _panels.settings_status_tab();
    if (tab) tab->set_chat_mode_enabled(config().model().hotkeys.chat_mode_enabled);
    return tab;
}

bool PauseControl::is_chat_mode_active() {
    if (!config().model().hotkeys.chat_mode_enabled) return false;
    StatusTab* tab = _panels.settings_status_tab();
    if (!tab) return false;
    const QVariantMap snap = tab->get_live_snapshot();
    return snap.value(QStringLiteral("chat_mode")).toBool();
}

void PauseControl::notify_chat_enter_pressed() {
    if (!config().model().hotkeys.chat_mode_enabled) return;
    if (!_visibility.is_ragnarok_foreground_for_dynamic_hotkey()) return;
    if (StatusTab* tab = status_tab_for_chat_mode(true)) tab->notify_chat_enter_pressed();
}

QString PauseControl::get_status_track_toggle_key() const {
    return ::velmora::get_status_track_toggle_key();
}

void PauseControl::toggle_status_fixed_target() {
    const double now = clock::monotonic_ms() / 1000.0;
    if (_status_toggle_guard_ts > 0 && now - _status_toggle_guard_ts < 0.25) return;
    _status_toggle_guard_ts = now;
    if (!_panels.settings_panel()) status_tab_for_chat_mode(true);
    if (StatusTab* tab = _panels.settings_status_tab()) tab->toggle_fixed_target_from_foreground();
}

bool PauseControl::has_toggle_conflict(const QString& toggle_key) const {
    return ::velmora::has_toggle_conflict(toggle_key);
}

bool PauseControl::ensure_no_toggle_conflict() { return ::velmora::ensure_no_toggle_conflict(); }

}  // namespace velmora
