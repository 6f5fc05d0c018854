#include "platform/x11/x11_wheel_source.h"

#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace velmora::platform::x11 {

namespace {
bool query_xi2(Display* display, int* opcode) {
    int event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", opcode, &event, &error)) return false;
    int major = 2, minor = 2;
    return XIQueryVersion(display, &major, &minor) == Success &&
           (major > 2 || (major == 2 && minor >= 2));
}
}  // namespace

X11WheelSource::X11WheelSource(QByteArray display_name) : display_name_(std::move(display_name)) {}

X11WheelSource::~X11WheelSource() { stop(); }

bool X11WheelSource::available(_XDisplay* display) {
    int opcode = 0;
    return display && query_xi2(display, &opcode);
}

bool X11WheelSource::wheel_for_button(int button, int* delta, bool* horizontal) {
    // X numbers the wheel as buttons: 4 up, 5 down, 6 left, 7 right. Signs follow
    // Windows: up and right are positive.
    switch (button) {
        case 4:
            *delta = 120;
            *horizontal = false;
            return true;
        case 5:
            *delta = -120;
            *horizontal = false;
            return true;
        case 6:
            *delta = -120;
            *horizontal = true;
            return true;
        case 7:
            *delta = 120;
            *horizontal = true;
            return true;
        default:
            return false;
    }
}

bool X11WheelSource::start(WheelCallback callback) {
    if (display_) return true;
    if (!callback) return false;
    Display* d = XOpenDisplay(display_name_.isEmpty() ? nullptr : display_name_.constData());
    if (!d) return false;
    if (!query_xi2(d, &xi_opcode_)) {
        XCloseDisplay(d);
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonPress);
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
    callback_ = std::move(callback);
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(d), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &X11WheelSource::drain);
    return true;
}

void X11WheelSource::stop() {
    if (notifier_) {
        // stop() may run inside the notifier's own signal (from the callback).
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
    }
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    callback_ = nullptr;
}

void X11WheelSource::drain() {
    if (!display_) return;
    // XPending reads the socket; every queued event must go now, since the
    // notifier only fires again for new bytes.
    while (display_ && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != xi_opcode_) continue;
        if (!XGetEventData(display_, cookie)) continue;
        int delta = 0;
        bool horizontal = false;
        const bool wheel =
            cookie->evtype == XI_RawButtonPress &&
            wheel_for_button(static_cast<XIRawEvent*>(cookie->data)->detail, &delta, &horizontal);
        XFreeEventData(display_, cookie);
        if (wheel && callback_) {
            try {
                callback_(delta, horizontal);
            } catch (...) {
                // One failing receiver must not stop the wheel for good.
            }
        }
    }
}

}  // namespace velmora::platform::x11
