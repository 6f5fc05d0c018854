#pragma once

#include "platform/desktop.h"

#include <QObject>

#include <memory>

struct _XDisplay;

namespace velmora::platform::x11 {

class X11EventConnection;

// Wheel notches from XInput2 raw button events (buttons 4-7) selected on the
// root window. Raw events reach every client that asks for them whatever
// window has the focus.
class X11WheelSource : public QObject {
    Q_OBJECT
  public:
    // `display_name` as for XOpenDisplay (the display Qt runs on).
    explicit X11WheelSource(QByteArray display_name);
    ~X11WheelSource() override;

    // Whether the server offers XInput 2.2 (checked without selecting anything).
    static bool available(_XDisplay* display);
    bool start(WheelCallback callback);
    void stop();
    bool running() const;

    // Translates a raw button number; false for buttons that are not a wheel.
    static bool wheel_for_button(int button, int* delta, bool* horizontal);

  private:
    std::unique_ptr<X11EventConnection> connection_;
    WheelCallback callback_;
};

}  // namespace velmora::platform::x11
