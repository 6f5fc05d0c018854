#include "overlay/foreground_visibility.h"

#include "base/clock.h"
#include "config/config_owner.h"
#include "integration/status_tab.h"
#include "overlay/card_board.h"
#include "overlay/settings_panel.h"
#include "overlay/view_owner_proxy.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace velmora {

bool TRAY_INTERACTING = false;

ForegroundVisibility::ForegroundVisibility(QWidget& view, SettingsPanelAccess& panels)
    : QObject(&view), _view(view), _panels(panels) {}

ForegroundVisibility::~ForegroundVisibility() { delete _owner_proxy; }

void ForegroundVisibility::create_owner_window() {
    if (!_owner_proxy) _owner_proxy = new _ViewOwnerProxy();
}

ForegroundVisibility::WindowId ForegroundVisibility::native_handle() const {
    return static_cast<WindowId>(_view.winId());
}

ForegroundVisibility::WindowId ForegroundVisibility::owner_hwnd() const {
    return _owner_proxy ? _owner_proxy->hwnd() : 0;
}

bool ForegroundVisibility::is_ragnarok_foreground_for_dynamic_hotkey() {
    return fg.is_ragnarok_foreground_for_dynamic_hotkey();
}

bool ForegroundVisibility::is_own_window(WindowId hwnd) const {
    if (!hwnd) return false;
    QList<WindowId> own;
    own << native_handle();
    if (SettingsPanel* panel = _panels.settings_panel())
        own << static_cast<WindowId>(panel->panel_window()->winId());
    if (_owner_proxy) own << _owner_proxy->hwnd();
    if (StatusTab* tab = _panels.settings_status_tab()) own << tab->view_handle();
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

bool ForegroundVisibility::should_show_view_by_foreground() {
    if (!config().model().view.overlay_view_visible) return false;
    // With every display group off there is nothing to show.
    if (!CardBoard::any_display_group_on()) return false;
    if (TRAY_INTERACTING) return _view.isVisible();
    const WindowId front = fg.get_foreground_hwnd();
    if (!front) return false;
    if (fg.is_ragnarok_foreground(front)) return true;
    if (is_own_window(front)) return true;
    if (fg.is_obs_foreground(front)) return true;
    return false;
}

void ForegroundVisibility::apply_view_visibility_by_foreground() {
    if (TRAY_INTERACTING) return;
    if (clock::wall_ms() < _tray_guard_until_ms) return;
    if (qobject_cast<QMenu*>(QApplication::activePopupWidget())) return;
    const bool want =
        config().model().view.overlay_view_visible && should_show_view_by_foreground();
    if (!_view_visible_by_fg.has_value() || *_view_visible_by_fg != want) {
        if (want)
            show_view();
        else
            _view.hide();
        _view_visible_by_fg = want;
    }
    if (SettingsPanel* panel = _panels.settings_panel()) panel->sync_view_checkbox();
}

void ForegroundVisibility::show_view() {
    _view.show();
    if (_owner_proxy) set_owner_window(native_handle(), _owner_proxy->hwnd());
}

void ForegroundVisibility::toggle_view() {
    if (_view.isVisible())
        _view.hide();
    else
        show_view();
}

void ForegroundVisibility::set_owner_window(WindowId hwnd, WindowId owner_hwnd) {
    auto& d = platform::desktop();
    if (!hwnd || !d.can_style_windows()) return;
    d.set_owner(hwnd, owner_hwnd);
}

void ForegroundVisibility::reapply_owner() {
    if (!_view.isVisible() || !_owner_proxy) return;
    const WindowId me = native_handle();
    const WindowId owner = _owner_proxy->hwnd();
    if (me && owner) set_owner_window(me, owner);
}

void ForegroundVisibility::view_shown() {
    if (!config().model().view.overlay_view_visible) return;
    if (!_after_show) {
        _after_show = new QTimer(this);
        _after_show->setSingleShot(true);
        _after_show->setInterval(50);
        connect(_after_show, &QTimer::timeout, this, &ForegroundVisibility::decide_after_show);
    }
    _after_show->start();
}

void ForegroundVisibility::decide_after_show() {
    // Closed or hidden again meanwhile: that show is over, and deciding afresh
    // would bring back a window the player has just closed.
    if (!_view.isVisible()) return;
    _view_visible_by_fg.reset();
    apply_view_visibility_by_foreground();
}

void ForegroundVisibility::view_closed() {
    if (_after_show) _after_show->stop();
    // The close stands for what is in front now: the view shows again only
    // once the rule's outcome changes after it, not at the next tick that
    // sees the outcome an older tick had missed.
    _view_visible_by_fg =
        config().model().view.overlay_view_visible && should_show_view_by_foreground();
}

void ForegroundVisibility::startup_show_view_fix() {
    if (_startup_show_fix_done) return;
    _startup_show_fix_done = true;
    if (!config().model().view.overlay_view_visible) return;
    _view.hide();
    _view_visible_by_fg.reset();
    QTimer::singleShot(50, this, [this] { apply_view_visibility_by_foreground(); });
}

}  // namespace velmora
