#include "platform/x11/x11_pointer_watch.h"

#include "platform/x11/x11_event_connection.h"

#include <QMetaObject>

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

bool X11PointerWatch::position(int* x, int* y) {
    if (!connection_->is_open()) return false;
    Display* d = connection_->display();
    Window root = 0, child = 0;
    int win_x = 0, win_y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(d, DefaultRootWindow(d), &root, &child, x, y, &win_x, &win_y, &mask))
        return false;
    // Motion that arrived with the reply now waits in Xlib's queue, where the
    // socket notifier would not see it: hand it over on the next turn.
    if (XEventsQueued(d, QueuedAlready) > 0)
        QMetaObject::invokeMethod(connection_.get(), &X11EventConnection::drain,
                                  Qt::QueuedConnection);
    return true;
}

void X11PointerWatch::stop() {
    connection_->close();
    moved_ = nullptr;
    moved_in_batch_ = false;
}

}  // namespace velmora::platform::x11
