#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;
struct _XDisplay;
union _XEvent;

namespace velmora::platform::x11 {

// A second connection to the X server for events selected on the root window
// (XInput2 raw events, root property changes). Its events stay out of Qt's
// queue; a socket notifier hands them to the UI thread, and drain() lets a
// caller take what has arrived at once, without a round trip.
class X11EventConnection : public QObject {
    Q_OBJECT
  public:
    // Called for each event; for XInput2 events the cookie's data is fetched.
    using EventHandler = std::function<void(_XDisplay*, _XEvent&)>;

    // `display_name` as for XOpenDisplay (the display Qt runs on).
    explicit X11EventConnection(QByteArray display_name);
    ~X11EventConnection() override;
    X11EventConnection(const X11EventConnection&) = delete;
    X11EventConnection& operator=(const X11EventConnection&) = delete;

    // Whether the server offers XInput 2.2 (raw events whoever holds a grab).
    static bool xi2_available(_XDisplay* display, int* opcode = nullptr);

    // Opens the connection and selects the XInput2 raw event types of every
    // master device and, when `root_properties`, property changes of the root.
    // `drained` (optional) runs after each batch of events.
    bool open(const std::vector<int>& raw_events, bool root_properties, EventHandler on_event,
              std::function<void()> drained = {});
    void close();
    bool is_open() const { return display_ != nullptr && !close_pending_; }
    _XDisplay* display() const { return display_; }
    int xi_opcode() const { return xi_opcode_; }

    // Handles every event that has arrived (reads the socket, no round trip).
    void drain();

  private:
    void close_now();

    QByteArray display_name_;
    _XDisplay* display_ = nullptr;
    int xi_opcode_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    EventHandler on_event_;
    std::function<void()> drained_;
    bool draining_ = false;
    bool close_pending_ = false;
};

}  // namespace velmora::platform::x11
