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

  private:
    std::unique_ptr<X11EventConnection> connection_;
    std::function<void()> moved_;
    bool moved_in_batch_ = false;
};

}  // namespace velmora::platform::x11
