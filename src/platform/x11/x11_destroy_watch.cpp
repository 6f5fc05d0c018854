/*
 * Runs a one-shot callback once a watched window is reported destroyed. watch() stores the
 * callback by window id and hooks into Qt's native event stream when an application exists; the
 * filter then matches destroy events against that map. The destructor unhooks it.
 */
#include "platform/x11/x11_destroy_watch.h"

#include <QCoreApplication>
#include <QTimer>

#include <xcb/xproto.h>

namespace velmora::platform::x11 {

X11DestroyWatch::X11DestroyWatch() = default;

X11DestroyWatch::~X11DestroyWatch() {
    if (installed_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11DestroyWatch::watch(WindowId window, std::function<void()> on_destroyed) {
    if (!window || !on_destroyed) return;
    if (!installed_ && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        installed_ = true;
    }
    // A second watch on the same window replaces the earlier callback.
    callbacks_[window] = std::move(on_destroyed);
}

bool X11DestroyWatch::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*) {
    if (event_type != "xcb_generic_event_t" || !message) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events made by SendEvent; masking it lets 0x91 match as 17, the destroy
    // code.
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    const auto it = callbacks_.find(destroyed->window);
    if (it == callbacks_.end()) return false;
    std::function<void()> callback = std::move(it->second);
    callbacks_.erase(it);
    // After Qt has seen the event itself, outside its event dispatch.
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(callback));
    return false;
}

}  // namespace velmora::platform::x11
