#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;
struct _XDisplay;

namespace velmora::platform::x11 {

// Pointer moves from XInput2 raw motion events selected on the root window,
// on a connection of its own (like the wheel source). A socket notifier hands
// them to the UI thread; nothing wakes the program while the pointer is still.
class X11PointerWatch : public QObject {
    Q_OBJECT
  public:
    // `display_name` as for XOpenDisplay (the display Qt runs on).
    explicit X11PointerWatch(QByteArray display_name);
    ~X11PointerWatch() override;

    bool start(std::function<void()> moved);
    void stop();

  private:
    void drain();

    QByteArray display_name_;
    _XDisplay* display_ = nullptr;
    int xi_opcode_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> moved_;
};

}  // namespace velmora::platform::x11
