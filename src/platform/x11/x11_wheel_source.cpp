#include "platform/x11/x11_wheel_source.h"

#include "platform/x11/x11_event_connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace velmora::platform::x11 {

X11WheelSource::X11WheelSource(QByteArray display_name)
    : connection_(std::make_unique<X11EventConnection>(std::move(display_name))) {}

X11WheelSource::~X11WheelSource() { stop(); }

bool X11WheelSource::available(_XDisplay* display) {
    return X11EventConnection::xi2_available(display);
}

bool X11WheelSource::running() const { return connection_->is_open(); }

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
    if (connection_->is_open()) return true;
    if (!callback) return false;
    callback_ = std::move(callback);
    const bool opened = connection_->open({XI_RawButtonPress}, false, [this](Display*, XEvent& event) {
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != connection_->xi_opcode() ||
            cookie->evtype != XI_RawButtonPress || !cookie->data)
            return;
        int delta = 0;
        bool horizontal = false;
        if (!wheel_for_button(static_cast<XIRawEvent*>(cookie->data)->detail, &delta, &horizontal))
            return;
        // A copy: the receiver may stop the source, which drops callback_.
        if (const WheelCallback callback = callback_) callback(delta, horizontal);
    });
    if (!opened) callback_ = nullptr;
    return opened;
}

void X11WheelSource::stop() {
    connection_->close();
    callback_ = nullptr;
}

}  // namespace velmora::platform::x11
