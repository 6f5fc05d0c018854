#pragma once

#include "platform/desktop.h"

#include <QAbstractNativeEventFilter>

#include <functional>
#include <unordered_map>

namespace velmora::platform::x11 {

// Sees, among the events Qt reads from the X server, the destruction of our
// own windows by another client. Qt turns a window manager's close request
// into a close event, but a window destroyed from outside just vanishes: the
// widget believes it is still shown and nothing of the program learns of it.
class X11DestroyWatch : public QAbstractNativeEventFilter {
  public:
    X11DestroyWatch();
    ~X11DestroyWatch() override;

    void watch(WindowId window, std::function<void()> on_destroyed);
    bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

  private:
    std::unordered_map<WindowId, std::function<void()>> callbacks_;
    bool installed_ = false;
};

}  // namespace velmora::platform::x11
