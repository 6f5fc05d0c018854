#pragma once

#include <QByteArray>

#include <memory>
#include <optional>

namespace velmora::platform::x11 {

class X11EventConnection;

// The root window's _NET_ACTIVE_WINDOW, learnt from its PropertyNotify events
// on a connection of its own: asking for the foreground window costs no round
// trip while it stays the same.
class X11ActiveWindowWatch {
  public:
    explicit X11ActiveWindowWatch(QByteArray display_name);
    ~X11ActiveWindowWatch();

    bool start();
    bool running() const;
    // The property's window (0 for none) as of the last event; nullopt when
    // the root has no such property (no EWMH window manager) or the watch is
    // not running. Takes the events that have arrived first.
    std::optional<unsigned long> active();
    // Grows each time the property changes.
    quint64 generation() const { return generation_; }

  private:
    void read_property();

    std::unique_ptr<X11EventConnection> connection_;
    unsigned long atom_ = 0;
    std::optional<unsigned long> active_;
    quint64 generation_ = 0;
};

}  // namespace velmora::platform::x11
