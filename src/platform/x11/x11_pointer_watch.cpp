#include "platform/x11/x11_pointer_watch.h"

#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace velmora::platform::x11 {

X11PointerWatch::X11PointerWatch(QByteArray display_name)
    : display_name_(std::move(display_name)) {}

X11PointerWatch::~X11PointerWatch() { stop(); }

bool X11PointerWatch::start(std::function<void()> moved) {
    if (!moved) return false;
    if (display_) {
        moved_ = std::move(moved);
        return true;
    }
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
    moved_ = std::move(moved);
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(d), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &X11PointerWatch::drain);
    return true;
}

void X11PointerWatch::stop() {
    if (notifier_) {
        // stop() may run inside the notifier's own signal (from the callback).
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
    }
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    moved_ = nullptr;
}

void X11PointerWatch::drain() {
    if (!display_) return;
    // Every queued event goes now: the notifier only fires again for new bytes.
    bool moved = false;
    while (display_ && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.xcookie.type == GenericEvent && event.xcookie.extension == xi_opcode_ &&
            event.xcookie.evtype == XI_RawMotion)
            moved = true;
    }
    if (moved && moved_) {
        try {
            moved_();
        } catch (...) {
            // A failing receiver must not stop the watch for good.
        }
    }
}

}  // namespace velmora::platform::x11
