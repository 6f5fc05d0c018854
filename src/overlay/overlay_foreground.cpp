// Which window is in front decides whether the view window shows.
#include "base/clock.h"
#include "config/config_access.h"
#include "integration/status_tab.h"
#include "overlay/overlay.h"
#include "overlay/view_owner_proxy.h"
#include "platform/desktop.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QMenu>
#include <QTimer>

namespace velmora {

bool TRAY_INTERACTING = false;

Overlay::WindowId Overlay::native_handle() const {
    return static_cast<WindowId>(const_cast<Overlay*>(this)->winId());
}

bool Overlay::_is_ragnarok_foreground_for_dynamic_hotkey() {
    return fg._is_ragnarok_foreground_for_dynamic_hotkey();
}

bool Overlay::_is_own_window(WindowId hwnd) const {
    if (!hwnd) return false;
    QList<WindowId> own;
    own << native_handle();
    if (SettingsPanel* panel = settings_panel())
        own << static_cast<WindowId>(panel->panel_window()->winId());
    if (_owner_proxy) own << _owner_proxy->hwnd();
    if (StatusTab* tab = _settings_status_tab()) own << tab->view_handle();
    // Every other top-level window of the process counts too: the time
    // dialogs, message boxes and the key capture dialog edit what the view
    // shows. Only windows that already have a native handle are asked, so
    // this creates none.
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w && w->handle()) own << static_cast<WindowId>(w->winId());
    // Our windows are top-level already, so their handles are their roots; not
    // asking the window system again keeps this cheap on the 50 ms path.
    for (WindowId w : own)
        if (w && w == hwnd) return true;
    return false;
}

bool Overlay::_should_show_view_by_foreground() {
    if (!cfg_bool("overlay_view_visible", true)) return false;
    // With every display group off there is nothing to show.
    if (!any_display_group_on()) return false;
    if (TRAY_INTERACTING) return isVisible();
    const WindowId front = fg._get_foreground_hwnd();
    if (!front) return false;
    if (fg._is_ragnarok_foreground(front)) return true;
    if (_is_own_window(front)) return true;
    if (fg._is_obs_foreground(front)) return true;
    return false;
}

void Overlay::_apply_view_visibility_by_foreground() {
    if (TRAY_INTERACTING) return;
    if (clock::wall_ms() < _tray_guard_until_ms) return;
    if (qobject_cast<QMenu*>(QApplication::activePopupWidget())) return;
    const bool want = cfg_bool("overlay_view_visible", true) && _should_show_view_by_foreground();
    if (!_view_visible_by_fg.has_value() || *_view_visible_by_fg != want) {
        if (want)
            show_view();
        else
            hide();
        _view_visible_by_fg = want;
    }
    if (SettingsPanel* panel = settings_panel()) panel->sync_view_checkbox();
}

void Overlay::show_view() {
    show();
    if (_owner_proxy) _set_owner_window(native_handle(), _owner_proxy->hwnd());
}

void Overlay::toggle_view() {
    if (isVisible())
        hide();
    else
        show_view();
}

void Overlay::_set_owner_window(WindowId hwnd, WindowId owner_hwnd) {
    auto& d = platform::desktop();
    if (!hwnd || !d.can_style_windows()) return;
    d.set_owner(hwnd, owner_hwnd);
}

void Overlay::_reapply_owner() {
    if (!isVisible() || !_owner_proxy) return;
    const WindowId me = native_handle();
    const WindowId owner = _owner_proxy->hwnd();
    if (me && owner) _set_owner_window(me, owner);
}

void Overlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Destroyed from outside, the view closes as through the window manager
    // and gets a fresh native window at its next show.
    const WindowId id = native_handle();
    platform::desktop().watch_destroyed(id, [guard = QPointer<Overlay>(this), id] {
        // Our own re-creation of the window has already moved on to a new one.
        if (!guard || guard->internalWinId() != id) return;
        guard->close();
        guard->destroy();
    });
    if (cfg_bool("overlay_view_visible", true)) {
        QTimer::singleShot(50, this, [this] {
            _view_visible_by_fg.reset();
            _apply_view_visibility_by_foreground();
        });
    }
}

void Overlay::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _clear_mode_toast();
}

void Overlay::_startup_show_view_fix() {
    if (_startup_show_fix_done) return;
    _startup_show_fix_done = true;
    if (!cfg_bool("overlay_view_visible", true)) return;
    hide();
    _view_visible_by_fg.reset();
    QTimer::singleShot(50, this, [this] { _apply_view_visibility_by_foreground(); });
}

namespace {
SettingsPanelFactory& settings_panel_factory() {
    static SettingsPanelFactory factory;
    return factory;
}
}  // namespace

void Overlay::set_settings_panel_factory(SettingsPanelFactory factory) {
    settings_panel_factory() = std::move(factory);
}

SettingsPanel* Overlay::_ensure_settings_window() {
    if (!settings_panel() && settings_panel_factory()) {
        _settings_panel = settings_panel_factory()(*this);
        _settings_window = _settings_panel ? _settings_panel->panel_window() : nullptr;
    }
    return settings_panel();
}

StatusTab* Overlay::_settings_status_tab() const {
    SettingsPanel* panel = settings_panel();
    return panel ? panel->panel_status_tab() : nullptr;
}

void Overlay::show_settings() {
    SettingsPanel* panel = _ensure_settings_window();
    if (!panel) return;
    QWidget* win = panel->panel_window();
    if (win->isMinimized())
        win->showNormal();
    else
        win->show();
    win->raise();
    win->activateWindow();
    if (platform::desktop().can_style_windows())
        platform::desktop().bring_to_front(static_cast<WindowId>(win->winId()));
    panel->restore_views_if_pending();
    panel->sync_view_checkbox();
}

}  // namespace velmora
