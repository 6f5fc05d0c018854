#include "platform/x11/x11_pointer_watch.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace velmora::platform::x11 {

X11PointerWatch::X11PointerWatch(QByteArray display_name)
    : display_name_(std::move(display_name)) {}

X11PointerWatch::~X11PointerWatch() {
    if (display_) XCloseDisplay(display_);
}

bool X11PointerWatch::start() {
    Display* d = XOpenDisplay(display_name_.isEmpty() ? nullptr : display_name_.constData());
    if (!d) return false;
    // 2.2 as for the wheel: raw events of the master pointer, whoever has a grab.
    int event = 0, error = 0, major = 2, minor = 2;
    if (!XQueryExtension(d, "XInputExtension", &xi_opcode_, &event, &error) ||
        XIQueryVersion(d, &major, &minor) != Success || (major == 2 && minor < 2)) {
        XCloseDisplay(d);
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask{};
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    if (XISelectEvents(d, DefaultRootWindow(d), &mask, 1) != Success) {
        XCloseDisplay(d);
        return false;
    }
    XSync(d, False);
    display_ = d;
    return true;
}

std::optional<quint64> X11PointerWatch::serial() {
    if (!display_) {
        if (failed_) return std::nullopt;
        if (!start()) {
            failed_ = true;
            return std::nullopt;
        }
    }
    // XPending flushes and reads what is already on the socket; it never waits
    // for the server. Every queued event goes now, so the queue stays short.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.xcookie.type == GenericEvent && event.xcookie.extension == xi_opcode_ &&
            event.xcookie.evtype == XI_RawMotion)
            ++moves_;
    }
    return moves_;
}

}  // namespace velmora::platform::x11
