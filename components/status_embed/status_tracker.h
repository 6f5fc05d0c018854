#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "status_reader.h"
#include "status_readout.h"

namespace velmora {
namespace platform {
class Desktop;
}
}  // namespace velmora

namespace velmora::status_embed {

// Captures the game window's client area a few times a second while tracking
// is on and a game window is in front, never otherwise, and keeps the last
// readout while it reads; when reading stops the readout is empty. A fixed
// target is only read while that window is in front, and is released once it
// is no game window any more.
class StatusTracker : public QObject {
    Q_OBJECT
  public:
    static constexpr int CAPTURE_INTERVAL_MS = 250;

    StatusTracker(platform::Desktop* desktop, std::function<bool()> tracking_on,
                  QObject* parent = nullptr);

    void start() { timer_.start(); }
    void stop() { timer_.stop(); }
    bool running() const { return timer_.isActive(); }

    void set_fixed_target(quint64 window) { fixed_ = window; }
    quint64 fixed_target() const { return fixed_; }
    // The fixed window, else the game window in front; 0 when none.
    quint64 tracked_window() const;
    bool is_game_window(quint64 window) const;

    // Unusable images are named in the result.
    QStringList set_templates(const DigitTemplates& digits, const DigitTemplates& weight) {
        return reader_.set_templates(digits, weight);
    }
    const StatusReadout& readout() const { return readout_; }

    // One step of the timer: capture and read when the game is in front.
    void tick();

  signals:
    void readout_changed();
    void fixed_target_released();

  private:
    platform::Desktop* desktop_;
    std::function<bool()> tracking_on_;
    QTimer timer_;
    StatusReader reader_;
    StatusReadout readout_;
    quint64 fixed_ = 0;
};

}  // namespace velmora::status_embed
