/*
 * Caches the window held in a root property so that callers read memory instead of asking the
 * server. start() opens the connection, resolves the atom and does the first read. After that
 * active() drains pending events, and a matching one makes the handler re-read the property into
 * active_ before it is returned.
 */
#include "platform/x11/x11_active_window_watch.h"

#include "platform/x11/x11_event_connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace velmora::platform::x11 {

X11ActiveWindowWatch::X11ActiveWindowWatch(QByteArray display_name)
    : connection_(std::make_unique<X11EventConnection>(std::move(display_name))) {}

X11ActiveWindowWatch::~X11ActiveWindowWatch() = default;

bool X11ActiveWindowWatch::running() const { return connection_->is_open(); }

bool X11ActiveWindowWatch::start() {
    if (connection_->is_open()) return true;
    const bool opened = connection_->open({}, true, [this](Display*, XEvent& event) {
        if (event.type == PropertyNotify && event.xproperty.atom == atom_) read_property();
    });
    if (!opened) return false;
    atom_ = XInternAtom(connection_->display(), "_NET_ACTIVE_WINDOW", False);
    // Selected before the first read: a change in between is not lost.
    read_property();
    return true;
}

void X11ActiveWindowWatch::read_property() {
    Display* d = connection_->display();
    // Counted before the read, so a failed or empty read also advances it and values cached under
    // the old number go stale.
    ++generation_;
    active_.reset();
    if (!d) return;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Format 32 items arrive as C longs, eight bytes each on 64-bit Linux, hence the cast to
    // unsigned long.
    if (XGetWindowProperty(d, DefaultRootWindow(d), atom_, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        data && type == XA_WINDOW && format == 32 && count >= 1)
        active_ = reinterpret_cast<const unsigned long*>(data)[0];
    if (data) XFree(data);
}

std::optional<unsigned long> X11ActiveWindowWatch::active() {
    if (!connection_->is_open()) return std::nullopt;
    connection_->drain();
    return active_;
}

}  // namespace velmora::platform::x11
