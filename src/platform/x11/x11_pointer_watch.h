#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

namespace velmora::platform::x11 {

class X11EventConnection;

// Pointer moves from XInput2 raw motion events selected on the root window,
// on a connection of its own (like the wheel source); nothing wakes the
// program while the pointer is still.
class X11PointerWatch {
  public:
    // `display_name` as for XOpenDisplay (the display Qt runs on).
    explicit X11PointerWatch(QByteArray display_name);
    ~X11PointerWatch();

    bool start(std::function<void()> moved);
    void stop();
    // The pointer on the root window, asked on the watch's own connection:
    // the UI thread alone reads it, so the round trip needs no hand-over
    // from Qt's event thread. Nothing while the watch is stopped.
    bool position(int* x, int* y);

  private:
    std::unique_ptr<X11EventConnection> connection_;
    std::function<void()> moved_;
    bool moved_in_batch_ = false;
};

}  // namespace velmora::platform::x11
