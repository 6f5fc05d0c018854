// The view window's own move and resize: the toast and the frame follow.
#include "overlay/cards/hotkey_border_overlay.h"
#include "overlay/cards/pause_toast_popup.h"
#include "overlay/overlay.h"
#include "overlay/overlay_placement.h"

#include <QTimer>

namespace velmora {

void Overlay::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (_pause_toast) {
        _place_mode_toast();
        _pause_toast->raise();
    }
    _placement->remember(false);
}

void Overlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (hotkey_border) {
        hotkey_border->setGeometry(rect());
        hotkey_border->raise();
    }
    if (_pause_toast) {
        _place_mode_toast();
        _pause_toast->raise();
    }
    QTimer::singleShot(0, this, &Overlay::_reapply_owner);
}

}  // namespace velmora
