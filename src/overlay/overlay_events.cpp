// The view window's own show, hide, move and resize: its parts follow.
#include "overlay/cards/hotkey_border_overlay.h"
#include "overlay/overlay.h"
#include "platform/desktop.h"

#include <QTimer>

namespace velmora {

void Overlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Before the window is mapped, and again for every new native window.
    platform::desktop().set_no_activate(static_cast<WindowId>(winId()));
    // Destroyed from outside, the view closes as through the window manager
    // and gets a fresh native window at its next show.
    const WindowId id = static_cast<WindowId>(winId());
    platform::desktop().watch_destroyed(id, [guard = QPointer<Overlay>(this), id] {
        // Our own re-creation of the window has already moved on to a new one.
        if (!guard || guard->internalWinId() != id) return;
        guard->close();
        guard->destroy();
    });
    if (_visibility) _visibility->view_shown();
}

void Overlay::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (_pause) _pause->clear_mode_toast();
}

void Overlay::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (_pause) _pause->follow_view();
    _placement->remember(false);
}

void Overlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (HotkeyBorderOverlay* border = _cards ? _cards->hotkey_border() : nullptr) {
        border->setGeometry(rect());
        border->raise();
    }
    if (_pause) _pause->follow_view();
    QTimer::singleShot(0, this, [this] {
        if (_visibility) _visibility->reapply_owner();
    });
}

}  // namespace velmora
