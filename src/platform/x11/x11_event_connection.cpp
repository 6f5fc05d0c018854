#include "platform/x11/x11_event_connection.h"

#include <QSocketNotifier>

#include <cstdio>
#include <exception>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace velmora::platform::x11 {

X11EventConnection::X11EventConnection(QByteArray display_name)
    : display_name_(std::move(display_name)) {}

X11EventConnection::~X11EventConnection() { close_now(); }

bool X11EventConnection::xi2_available(_XDisplay* display, int* opcode) {
    int op = 0, event = 0, error = 0;
    if (!display || !XQueryExtension(display, "XInputExtension", &op, &event, &error))
        return false;
    int major = 2, minor = 2;
    if (XIQueryVersion(display, &major, &minor) != Success ||
        !(major > 2 || (major == 2 && minor >= 2)))
        return false;
    if (opcode) *opcode = op;
    return true;
}

bool X11EventConnection::open(const std::vector<int>& raw_events, bool root_properties,
                              EventHandler on_event, std::function<void()> drained) {
    if (!on_event) return false;
    if (display_ && close_pending_) {
        // Closed and opened again by a handler: the connection in hand serves on.
        close_pending_ = false;
        on_event_ = std::move(on_event);
        drained_ = std::move(drained);
        return true;
    }
    if (display_) return false;
    Display* d = XOpenDisplay(display_name_.isEmpty() ? nullptr : display_name_.constData());
    if (!d) return false;
    const Window root = DefaultRootWindow(d);
    if (!raw_events.empty()) {
        if (!xi2_available(d, &xi_opcode_)) {
            XCloseDisplay(d);
            return false;
        }
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        for (int type : raw_events) XISetMask(bits, type);
        XIEventMask mask{};
        mask.deviceid = XIAllMasterDevices;
        mask.mask_len = sizeof(bits);
        mask.mask = bits;
        if (XISelectEvents(d, root, &mask, 1) != Success) {
            XCloseDisplay(d);
            return false;
        }
    }
    if (root_properties) XSelectInput(d, root, PropertyChangeMask);
    XSync(d, False);
    display_ = d;
    on_event_ = std::move(on_event);
    drained_ = std::move(drained);
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(d), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &X11EventConnection::drain);
    return true;
}

void X11EventConnection::close() {
    // A handler may close its own connection: the batch in hand finishes first.
    if (draining_)
        close_pending_ = true;
    else
        close_now();
}

void X11EventConnection::close_now() {
    if (notifier_) {
        // May run inside the notifier's own signal.
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
    }
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    on_event_ = nullptr;
    drained_ = nullptr;
    close_pending_ = false;
}

void X11EventConnection::drain() {
    if (!display_ || draining_) return;
    draining_ = true;
    bool any = false;
    // XPending reads the socket; every queued event must go now, since the
    // notifier only fires again for new bytes.
    while (!close_pending_ && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        any = true;
        XGenericEventCookie* cookie = &event.xcookie;
        const bool xi = cookie->type == GenericEvent && cookie->extension == xi_opcode_ &&
                        XGetEventData(display_, cookie);
        try {
            on_event_(display_, event);
        } catch (const std::exception& e) {
            // One failing receiver must not stop the events for good.
            std::fprintf(stderr, "velmora: X event handler failed: %s\n", e.what());
        }
        if (xi) XFreeEventData(display_, cookie);
    }
    if (any && drained_ && !close_pending_) {
        try {
            drained_();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "velmora: X event handler failed: %s\n", e.what());
        }
    }
    draining_ = false;
    if (close_pending_) close_now();
}

}  // namespace velmora::platform::x11
