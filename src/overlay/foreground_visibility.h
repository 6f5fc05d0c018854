#pragma once

#include "overlay/foreground_tracker.h"
#include "platform/desktop.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QSystemTrayIcon;
class QTimer;
class QWidget;

namespace velmora {

class SettingsPanelAccess;
class _ViewOwnerProxy;

// Shows the view window while the game, the capture program or one of our own
// windows is in front, and hides it otherwise; keeps the view owned by a
// hidden window of ours so it stays off the task bar.
class ForegroundVisibility : public QObject {
    Q_OBJECT
public:
    using WindowId = platform::WindowId;

    ForegroundVisibility(QWidget& view, SettingsPanelAccess& panels);
    ~ForegroundVisibility() override;

    // The game is in front; always true where foreground windows cannot be seen.
    bool is_ragnarok_foreground_for_dynamic_hotkey();
    bool should_show_view_by_foreground();
    void apply_view_visibility_by_foreground();
    void show_view();
    void toggle_view();
    // The program's own windows, for the visibility rule.
    bool is_own_window(WindowId hwnd) const;
    WindowId native_handle() const;

    // --- ownership ---
    // Makes the hidden owner window (once).
    void create_owner_window();
    void set_owner_window(WindowId hwnd, WindowId owner_hwnd);
    void reapply_owner();
    // The hidden owner window's handle, 0 without one.
    WindowId owner_hwnd() const;
    bool has_owner_window() const { return _owner_proxy != nullptr; }

    // --- start-up and the view's own show ---
    void startup_show_view_fix();
    bool startup_show_fix_done() const { return _startup_show_fix_done; }
    // The view was shown: the rule decides again shortly (50 ms).
    void view_shown();
    // That decision, unless the view has been hidden or closed since.
    void decide_after_show();
    // The player closed the view (window manager or a destroyed window): it
    // stays hidden until the rule's outcome changes.
    void view_closed();

    // --- the decision last applied ---
    std::optional<bool> view_visible_by_fg() const { return _view_visible_by_fg; }
    void set_view_visible_by_fg(std::optional<bool> visible) { _view_visible_by_fg = visible; }

    // --- the tray ---
    // Until this wall-clock time the rule leaves the view alone (the tray is in use).
    qint64 tray_guard_until_ms() const { return _tray_guard_until_ms; }
    void set_tray_guard_until_ms(qint64 ms) { _tray_guard_until_ms = ms; }
    QSystemTrayIcon* tray() const { return _tray; }
    void set_tray(QSystemTrayIcon* tray) { _tray = tray; }

    ForegroundTracker& tracker() { return fg; }

private:
    QWidget& _view;
    SettingsPanelAccess& _panels;
    ForegroundTracker fg;
    _ViewOwnerProxy* _owner_proxy = nullptr;
    QTimer* _after_show = nullptr;
    QSystemTrayIcon* _tray = nullptr;  // set by the start-up
    std::optional<bool> _view_visible_by_fg;
    bool _startup_show_fix_done = false;
    qint64 _tray_guard_until_ms = 0;
};

// Whether the tray icon or its menu is being used (the view keeps its visibility).
extern bool TRAY_INTERACTING;

}  // namespace velmora
