#include "platform/x11/x11_pointer_watch.h"

#include "platform/x11/x11_event_connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace velmora::platform::x11 {

X11PointerWatch::X11PointerWatch(QByteArray display_name)
    : connection_(std::make_unique<X11EventConnection>(std::move(display_name))) {}

X11PointerWatch::~X11PointerWatch() { stop(); }

bool X11PointerWatch::start(std::function<void()> moved) {
    if (!moved) return false;
    moved_ = std::move(moved);
    if (connection_->is_open()) return true;
    const bool opened = connection_->open(
        {XI_RawMotion}, false,
        [this](Display*, XEvent& event) {
            if (event.xcookie.type == GenericEvent &&
                event.xcookie.extension == connection_->xi_opcode() &&
                event.xcookie.evtype == XI_RawMotion)
                moved_in_batch_ = true;
        },
        // One call per batch of moves.
        [this] {
            if (!moved_in_batch_) return;
            moved_in_batch_ = false;
            // A copy: the receiver may stop the watch, which drops moved_.
            if (const auto moved = moved_) moved();
        });
    if (!opened) moved_ = nullptr;
    return opened;
}

void X11PointerWatch::stop() {
    connection_->close();
    moved_ = nullptr;
    moved_in_batch_ = false;
}

}  // namespace velmora::platform::x11
