#pragma once

#include "config/json.h"
#include "input/key_poller_host.h"
#include "overlay/auto_pause.h"
#include "overlay/cards/card_host.h"
#include "overlay/cards/dynamic_buff.h"
#include "overlay/cards/fixed_buff.h"
#include "overlay/cards/pause_toast_popup.h"
#include "overlay/cards/stopwatch.h"
#include "overlay/foreground_tracker.h"
#include "overlay/overlay_placement.h"
#include "overlay/settings_panel.h"

#include <QElapsedTimer>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QSystemTrayIcon;
class QTimer;
class QVBoxLayout;

namespace velmora {

class CursorHighlightOverlay;
class CursorSettingsDialog;
class DragBackgroundPanel;
class HotkeyBorderOverlay;
class KeyPoller;
class RawInputWheelHook;
class StatusTab;
class _AltMoveFilter;
class _ViewOwnerProxy;

// The view window: a frameless, translucent, always-on-top window over the game
// that holds the stopwatch, the click-timer cards and the running hotkey cards.
// Everything meets here at run time; the class is split by concern over
// overlay*.cpp (cards and layout, placement, foreground, pause, automatic pause).
class Overlay : public QWidget, public CardHost, public KeyPollerHost, public AutoPauseHost {
    Q_OBJECT
public:
    using WindowId = platform::WindowId;

    Overlay();
    ~Overlay() override;

    // --- cards and layout ------------------------------------------------
    QPointer<Stopwatch> stopwatch;
    QMap<QString, QPointer<FixedBuff>> fixed_widgets;
    QStringList _fixed_order;
    // Insertion order = start order (kept in _dynamic_order).
    QMap<QString, QPointer<DynamicBuff>> dynamic_widgets;
    QStringList _dynamic_order;
    DragBackgroundPanel* bg_panel = nullptr;
    QWidget* content = nullptr;
    QVBoxLayout* root_layout = nullptr;
    HotkeyBorderOverlay* hotkey_border = nullptr;
    QElapsedTimer _fx_clock;
    QTimer* _fx_timer = nullptr;
    QTimer* _input_mode_indicator_timer = nullptr;
    QTimer* _gc_timer = nullptr;
    KeyPoller* poller = nullptr;  // absent where keys cannot be read
    RawInputWheelHook* ri_hook = nullptr;  // absent where the wheel cannot be read
    KeyPoller* key_poller() const { return poller; }
    _AltMoveFilter* _alt_move_filter = nullptr;
    _ViewOwnerProxy* _owner_proxy = nullptr;
    // The settings window, made on first use by the factory the start-up sets.
    SettingsPanel* settings_panel() const { return _settings_window ? _settings_panel : nullptr; }
    static void set_settings_panel_factory(SettingsPanelFactory factory);
    QSystemTrayIcon* tray = nullptr;  // set by the start-up; used for the tray guard
    int _bg_alpha = 120;

    void rebuild_fixed_widgets(bool initial = false);
    void update_fixed_runtime(const QString& fixed_id);
    void remove_fixed_by_id(const QString& fixed_id);
    void spawn_dynamic_slot(const QString& key_name) override;
    void spawn_dynamic(const QString& key_name);
    void remove_dynamic(DynamicBuff* card, const QString& key_name = {});
    void remove_dynamic_by_key(const QString& key_name);
    void rebuild_layout();
    void update_view_rendering();
    // At least one of the stopwatch, click-timer and hotkey-timer groups is shown.
    static bool any_display_group_on();
    bool _view_had_display_groups = true;
    void apply_style();
    void _recalc();
    void rebuild_input_mapping();
    qint64 shared_fx_elapsed_ms() const override;
    void _gc_tick();
    void _fx_tick();
    // Program exit: stops the key poller, the wheel hook and the effects timer.
    void _shutdown_at_quit();
    // The cards in their current container order (shown or not).
    QList<QWidget*> cards_in_layout_order() const;

    // --- placement across screens ---------------------------------------
    OverlayPlacement& placement() { return *_placement; }

    // --- foreground and visibility --------------------------------------
    ForegroundTracker fg;
    std::optional<bool> _view_visible_by_fg;
    bool _startup_show_fix_done = false;
    qint64 _tray_guard_until_ms = 0;
    bool _is_ragnarok_foreground_for_dynamic_hotkey();
    bool _should_show_view_by_foreground();
    void _apply_view_visibility_by_foreground();
    void show_view();
    void toggle_view();
    void show_settings() override;
    void _set_owner_window(WindowId hwnd, WindowId owner_hwnd);
    void _reapply_owner();
    void _startup_show_view_fix();
    // The program's own windows, for the visibility rule.
    bool _is_own_window(WindowId hwnd) const;
    WindowId native_handle() const;

    // --- global pause, chat mode, toasts --------------------------------
    struct PauseSnapshot {
        bool stopwatch_running = false;
        QMap<QString, bool> fixed;
        QMap<QString, bool> dynamic;
    };
    PauseSnapshot _pause_snapshot;
    QPointer<PauseToastPopup> _pause_toast;
    QString _pause_toast_kind;
    double _status_toggle_guard_ts = 0.0;
    void set_global_pause(bool paused);
    bool timers_frozen() const override;
    bool runs_at_resume(const QWidget* card) const override;
    void set_runs_at_resume(const QWidget* card, bool run) override;
    void toggle_global_pause() override;
    void notify_chat_enter_pressed() override;
    bool is_chat_mode_active();
    void toggle_status_fixed_target() override;
    void update_input_mode_indicator();
    void update_hotkeys_indicator() { update_input_mode_indicator(); }
    void _show_mode_toast(const QString& text, const QString& kind, bool persistent);
    void _clear_mode_toast(const QStringList& kinds = {});
    void _show_pause_toast(bool paused);
    void _place_mode_toast();
    StatusTab* _status_tab_for_chat_mode(bool create_if_missing);
    QString _get_status_track_toggle_key() const;
    bool _has_toggle_conflict(const QString& toggle_key) const;
    bool _ensure_no_toggle_conflict();
    // Creates the settings window hidden (its status tab owned by our proxy);
    // null when no factory is set.
    SettingsPanel* _ensure_settings_window();

    // --- automatic pause -------------------------------------------------
    AutoPause& auto_pause() { return *_auto_pause; }
    void set_auto_status_pause_enabled(bool enabled) { _auto_pause->set_enabled(enabled); }
    bool auto_pause_game_in_front() override;
    StatusTab* auto_pause_status_tab() const override;
    void auto_pause_apply(bool paused, const QString& toast, const QString& kind,
                          bool persistent) override;
    void auto_pause_settings_changed() override;

    // --- cursor highlight -------------------------------------------------
    CursorHighlightOverlay* cursor_highlight = nullptr;  // owned; closed at exit
    QPointer<CursorSettingsDialog> cursor_settings_dialog;
    void open_cursor_settings();
    void _create_cursor_highlight();
    void _save_cursor_highlight_settings();
    void _close_cursor_highlight();

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    OverlayPlacement* _placement = nullptr;
    AutoPause* _auto_pause = nullptr;
    QPointer<QWidget> _settings_window;  // deleted by its owner, the start-up
    SettingsPanel* _settings_panel = nullptr;
    StatusTab* _settings_status_tab() const;

    void build_frame();
    void start_input_sources();
    void attach_card(QWidget* card);
    void detach_card(QWidget* card);
};

// Whether the tray icon or its menu is being used (the view keeps its visibility).
extern bool TRAY_INTERACTING;

}  // namespace velmora
