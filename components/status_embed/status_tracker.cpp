#include "status_tracker.h"

#include <exception>

#include "base/constants.h"
#include "platform/desktop.h"

namespace velmora::status_embed {

StatusTracker::StatusTracker(platform::Desktop* desktop, std::function<bool()> tracking_on,
                             QObject* parent)
    : QObject(parent), desktop_(desktop), tracking_on_(std::move(tracking_on)) {
    timer_.setInterval(CAPTURE_INTERVAL_MS);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // A timer slot: nothing may escape into the event loop.
        try {
            tick();
        } catch (const std::exception&) {
            readout_ = StatusReadout{};
        }
    });
}

bool StatusTracker::is_game_window(quint64 window) const {
    if (!window || !desktop_) return false;
    const QString image = desktop_->process_image_name(desktop_->process_id(window));
    return GAME_PROCESS_NAMES.contains(image.toLower());
}

quint64 StatusTracker::tracked_window() const {
    if (fixed_) return fixed_;
    const quint64 front = desktop_ ? desktop_->foreground_window() : 0;
    return is_game_window(front) ? front : 0;
}

void StatusTracker::tick() {
    // A fixed window that closed (or whose handle now names something else)
    // is let go, so that the next client in front is read again.
    if (fixed_ && !is_game_window(fixed_)) {
        fixed_ = 0;
        emit fixed_target_released();
    }
    const quint64 front = desktop_ ? desktop_->foreground_window() : 0;
    const bool reading = desktop_ && (!tracking_on_ || tracking_on_()) && is_game_window(front) &&
                         (!fixed_ || front == fixed_);
    if (!reading) {
        // Values of a window no longer read must not pass for live ones.
        if (readout_ != StatusReadout{}) {
            readout_ = StatusReadout{};
            emit readout_changed();
        }
        return;
    }
    const std::optional<QImage> capture = desktop_->capture_client_area(front);
    readout_ = capture ? reader_.read(*capture) : StatusReadout{};
    emit readout_changed();
}

}  // namespace velmora::status_embed
