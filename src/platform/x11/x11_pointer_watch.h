#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

struct _XDisplay;

namespace velmora::platform::x11 {

// Counts pointer moves from XInput2 raw motion events selected on the root
// window, on a connection of its own. Nothing wakes the UI thread: serial()
// reads whatever the server already queued on the socket, so asking while the
// pointer stands still costs no round trip.
class X11PointerWatch {
  public:
    // `display_name` as for XOpenDisplay (the display Qt runs on).
    explicit X11PointerWatch(QByteArray display_name);
    ~X11PointerWatch();
    X11PointerWatch(const X11PointerWatch&) = delete;
    X11PointerWatch& operator=(const X11PointerWatch&) = delete;

    // Moves seen so far; the first call opens the watch. Nothing when the
    // server offers no raw motion events.
    std::optional<quint64> serial();

  private:
    bool start();

    QByteArray display_name_;
    _XDisplay* display_ = nullptr;
    int xi_opcode_ = 0;
    bool failed_ = false;
    quint64 moves_ = 0;
};

}  // namespace velmora::platform::x11
