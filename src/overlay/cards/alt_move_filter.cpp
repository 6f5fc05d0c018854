/*
 * Turns a series of mouse events into one window drag. A qualifying press records the modifier
 * that began the drag and the grab point within the window frame, held-button moves place the
 * window from that offset, and the left release ends the drag. A true result swallows the event;
 * anything else passes through with false.
 */
#include "overlay/cards/alt_move_filter.h"

#include <QMouseEvent>
#include <QWidget>
#include <exception>

namespace velmora {

_AltMoveFilter::_AltMoveFilter(QWidget* overlay) : QObject(overlay), overlay_(overlay) {}

bool _AltMoveFilter::eventFilter(QObject* watched, QEvent* event) {
    try {
        return filter(watched, event);
    } catch (const std::exception&) {
        return false;  // never block an event because of a failure here
    }
}

bool _AltMoveFilter::filter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease) {
        return false;
    }
    if (!overlay_ || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != overlay_) return false;
    auto* me = static_cast<QMouseEvent*>(event);

    if (type == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
        const Qt::KeyboardModifiers mods = me->modifiers();
        if (mods & Qt::AltModifier) {
            _hold_mod = Qt::AltModifier;
        } else if (mods & Qt::ControlModifier) {
            _hold_mod = Qt::ControlModifier;
        } else {
            return false;
        }
        _active = true;
        // Grabbing a frame at (100, 200) by the point (130, 240) stores (30, 40); a pointer at
        // (150, 260) then puts the frame at (120, 220).
        _offset = me->globalPosition().toPoint() - overlay_->frameGeometry().topLeft();
        return true;
    }
    if (type == QEvent::MouseMove && _active && (me->buttons() & Qt::LeftButton)) {
        // Letting go of the modifier pauses the move, but the event stays swallowed.
        if (me->modifiers() & _hold_mod) overlay_->move(me->globalPosition().toPoint() - _offset);
        return true;
    }
    if (type == QEvent::MouseButtonRelease && _active && me->button() == Qt::LeftButton) {
        _active = false;
        return true;
    }
    return false;
}

}  // namespace velmora
