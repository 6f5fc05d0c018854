#pragma once

#include <QHash>
#include <QObject>
#include <QRect>
#include <QTimer>
#include <functional>
#include <optional>

#include "status_reader.h"
#include "status_readout.h"

namespace velmora {
namespace platform {
class Desktop;
}
}  // namespace velmora

namespace velmora::status_embed {

// Reads the game window a few times a second while tracking is on and a game
// window is in front, never otherwise, and keeps the last readout while it
// reads; when reading stops the readout is empty. Once the status window is
// found only its box and a margin are captured; while it is lost the whole
// client area is searched about once a second (at once when the window read
// changes). A fixed target is only read while that window is in front, and is
// released once it is no game window any more.
class StatusTracker : public QObject {
    Q_OBJECT
  public:
    static constexpr int CAPTURE_INTERVAL_MS = 250;
    // Ticks between two searches of the whole client area while the status
    // window is lost: a full capture of a large client costs the program and
    // the display server far more than the box.
    static constexpr int LOST_SEARCH_TICKS = 4;
    // Client pixels captured around the known box, so that a window dragged
    // a little is found again without a full search.
    static constexpr int BOX_MARGIN = 24;

    StatusTracker(platform::Desktop* desktop, std::function<bool()> tracking_on,
                  QObject* parent = nullptr);

    void start() { timer_.start(); }
    void stop() { timer_.stop(); }
    bool running() const { return timer_.isActive(); }

    // Whether one of the program's own windows is over a part of the screen
    // (physical pixels). A status window under one is not read: what is
    // captured there is ours, so the last readout stands.
    void set_own_window_over(std::function<bool(const QRect&)> test) {
        own_window_over_ = std::move(test);
    }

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
    // The readout of the part around the known box; nothing when the part
    // cannot be captured or no longer shows the status window.
    std::optional<StatusReadout> read_known_box(quint64 window);
    void remember_place(quint64 window, const QSize& client, const StatusReadout& read);
    void forget_place();
    // Whether one of our windows is over `box` (client pixels of `window`).
    bool covered(quint64 window, const QRect& box) const;

    platform::Desktop* desktop_;
    std::function<bool()> tracking_on_;
    std::function<bool(const QRect&)> own_window_over_;
    QTimer timer_;
    StatusReader reader_;
    StatusReadout readout_;
    quint64 fixed_ = 0;
    quint64 place_window_ = 0;  // the window the place below belongs to
    std::optional<QRect> box_;  // the status window, client pixels
    QSize client_size_;         // the client area at the last full capture
    int search_wait_ = 0;       // ticks until the next full search while lost
    // Game test answers by window, kept while the window's process is the same.
    mutable QHash<quint64, std::pair<quint32, bool>> game_windows_;
};

}  // namespace velmora::status_embed
