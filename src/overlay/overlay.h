#pragma once

#include "input/key_poller_host.h"
#include "overlay/auto_pause.h"
#include "overlay/card_board.h"
#include "overlay/cards/card_host.h"
#include "overlay/foreground_visibility.h"
#include "overlay/overlay_placement.h"
#include "overlay/pause_control.h"
#include "overlay/settings_panel.h"

#include <QPointer>
#include <QWidget>

namespace velmora {

class CursorHighlightOverlay;
class CursorSettingsDialog;
class KeyPoller;
class RawInputWheelHook;
class _AltMoveFilter;

// The view window: a frameless, translucent, always-on-top window over the game
// that holds the stopwatch, the click-timer cards and the running hotkey cards.
// Each concern has a class of its own (cards(), placement(), visibility(),
// pause_control(), auto_pause()); the view holds them together and keeps the
// operations the rest of the program calls.
class Overlay : public QWidget,
                public CardHost,
                public KeyPollerHost,
                public SettingsPanelAccess,
                private CardBoardHost,
                private AutoPauseHost {
    Q_OBJECT
public:
    using WindowId = platform::WindowId;

    Overlay();
    ~Overlay() override;

    CardBoard& cards() { return *_cards; }
    OverlayPlacement& placement() { return *_placement; }
    ForegroundVisibility& visibility() { return *_visibility; }
    PauseControl& pause_control() { return *_pause; }
    AutoPause& auto_pause() { return *_auto_pause; }
    KeyPoller* key_poller() const { return poller; }  // absent where keys cannot be read
    RawInputWheelHook* wheel_hook() const { return ri_hook; }  // absent where the wheel cannot be read

    // --- the settings window, made on first use by the factory the start-up sets ---
    static void set_settings_panel_factory(SettingsPanelFactory factory);
    SettingsPanel* settings_panel() const override {
        return _settings_window ? _settings_panel : nullptr;
    }
    // Creates the settings window hidden (its status tab owned by our proxy);
    // null when no factory is set.
    SettingsPanel* ensure_settings_window() override;
    void show_settings() override;

    // --- what the settings window asks after an edit ---
    void rebuild_fixed_widgets(bool initial = false) { _cards->rebuild_fixed_widgets(initial); }
    void update_fixed_runtime(const QString& id) { _cards->update_fixed_runtime(id); }
    void remove_fixed_by_id(const QString& id) { _cards->remove_fixed_by_id(id); }
    void remove_dynamic_by_key(const QString& key) { _cards->remove_dynamic_by_key(key); }
    // A rebind: the running card of `old_key`, if any, carries on under `new_key`.
    void rebind_dynamic(const QString& old_key, const QString& new_key);
    void rebuild_layout() { _cards->rebuild_layout(); }
    void update_view_rendering() { _cards->update_view_rendering(); }
    void apply_style() { _cards->apply_style(); }
    void rebuild_input_mapping();
    void set_auto_status_pause_enabled(bool enabled) { _auto_pause->set_enabled(enabled); }
    void update_input_mode_indicator() { _pause->update_input_mode_indicator(); }
    bool is_chat_mode_active() { return _pause->is_chat_mode_active(); }

    // --- what the tray and the settings window ask of the view itself ---
    void show_view() { _visibility->show_view(); }
    void toggle_view() { _visibility->toggle_view(); }
    void apply_view_visibility_by_foreground() {
        _visibility->apply_view_visibility_by_foreground();
    }
    // The next visibility check decides afresh.
    void reset_view_visible_by_fg() { _visibility->set_view_visible_by_fg(std::nullopt); }
    QSystemTrayIcon* tray() const { return _visibility->tray(); }
    void set_tray(QSystemTrayIcon* tray) { _visibility->set_tray(tray); }
    // The tray is in use until this wall-clock time: the view keeps its visibility.
    void set_tray_guard_until_ms(qint64 ms) { _visibility->set_tray_guard_until_ms(ms); }

    // --- the input sources ---
    void spawn_dynamic_slot(const QString& key_name) override;
    void toggle_global_pause() override { _pause->toggle_global_pause(); }
    void toggle_status_fixed_target() override { _pause->toggle_status_fixed_target(); }
    void notify_chat_enter_pressed() override { _pause->notify_chat_enter_pressed(); }

    // --- the cards ---
    qint64 shared_fx_elapsed_ms() const override { return _cards->shared_fx_elapsed_ms(); }
    bool effects_running() const override { return _cards->effects_running(); }
    bool timers_frozen() const override { return _pause->timers_frozen(); }
    bool runs_at_resume(const QWidget* card) const override { return _pause->runs_at_resume(card); }
    void set_runs_at_resume(const QWidget* card, bool run) override {
        _pause->set_runs_at_resume(card, run);
    }

    // --- cursor highlight ---
    CursorHighlightOverlay* cursor_highlight = nullptr;  // owned; closed at exit
    QPointer<CursorSettingsDialog> cursor_settings_dialog;
    void open_cursor_settings();

    // Program exit: stops the key poller, the wheel hook and the effects timer.
    void shutdown_at_quit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // CardBoardHost
    bool card_board_hotkey_allowed() override;
    void card_board_effects_tick() override;
    void card_board_groups_changed(bool on) override;
    void card_board_card_added() override;
    // AutoPauseHost
    bool auto_pause_game_in_front() override;
    StatusTab* auto_pause_status_tab() const override;
    void auto_pause_apply(bool paused, const QString& toast, const QString& kind,
                          bool persistent) override;
    void auto_pause_settings_changed() override;

    void start_input_sources();
    void _create_cursor_highlight();
    void _save_cursor_highlight_settings();
    void _close_cursor_highlight();

    OverlayPlacement* _placement = nullptr;
    ForegroundVisibility* _visibility = nullptr;
    CardBoard* _cards = nullptr;
    AutoPause* _auto_pause = nullptr;
    PauseControl* _pause = nullptr;
    KeyPoller* poller = nullptr;
    RawInputWheelHook* ri_hook = nullptr;
    _AltMoveFilter* _alt_move_filter = nullptr;
    QPointer<QWidget> _settings_window;  // deleted by its owner, the start-up
    SettingsPanel* _settings_panel = nullptr;
};

}  // namespace velmora
