#include "status_tracker.h"

#include <exception>

#include "base/constants.h"
#include "platform/desktop.h"
#include "status_window_layout.h"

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
    // A window never changes its process, and a reused handle names another
    // one: the executable is asked once per window and process, not per tick.
    const quint32 pid = desktop_->process_id(window);
    const auto known = game_windows_.constFind(window);
    if (known != game_windows_.cend() && known->first == pid) return known->second;
    const bool game =
        pid != 0 && GAME_PROCESS_NAMES.contains(desktop_->process_image_name(pid).toLower());
    if (game_windows_.size() >= 16) game_windows_.clear();
    game_windows_.insert(window, {pid, game});
    return game;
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
        forget_place();
        // Values of a window no longer read must not pass for live ones.
        if (readout_ != StatusReadout{}) {
            readout_ = StatusReadout{};
            emit readout_changed();
        }
        return;
    }
    if (front != place_window_) forget_place();
    if (box_) {
        // Asked before and after the capture: a pointer ring moves while we read.
        if (covered(front, *box_)) return;
        const std::optional<StatusReadout> near = read_known_box(front);
        if (covered(front, *box_)) return;
        if (near) {
            readout_ = *near;
            remember_place(front, client_size_, readout_);
            emit readout_changed();
            return;
        }
        // Moved far or closed: the whole area is searched at once.
    } else if (search_wait_ > 0) {
        --search_wait_;
        return;
    }
    const std::optional<QImage> capture = desktop_->capture_client_area(front);
    const StatusReadout read = capture ? reader_.read(*capture) : StatusReadout{};
    remember_place(front, capture ? capture->size() : QSize(), read);
    // Found under one of our windows: its values may be ours, not the game's.
    if (read.found && covered(front, *box_)) return;
    readout_ = read;
    emit readout_changed();
}

bool StatusTracker::covered(quint64 window, const QRect& box) const {
    if (!own_window_over_) return false;
    const std::optional<platform::ScreenRect> client = desktop_->client_rect_on_screen(window);
    return client && own_window_over_(box.translated(client->x, client->y));
}

std::optional<StatusReadout> StatusTracker::read_known_box(quint64 window) {
    const QRect part = box_->adjusted(-BOX_MARGIN, -BOX_MARGIN, BOX_MARGIN, BOX_MARGIN) &
                       QRect(QPoint(0, 0), client_size_);
    if (part.isEmpty()) return std::nullopt;
    const std::optional<QImage> capture = desktop_->capture_client_region(
        window, platform::ScreenRect{part.x(), part.y(), part.width(), part.height()});
    // A part cut short (the client shrank, or lies partly off screen) may not
    // start where it was asked for: only the whole area is then trusted.
    if (!capture || capture->size() != part.size()) return std::nullopt;
    StatusReadout readout = reader_.read(*capture, part.topLeft());
    if (!readout.found) return std::nullopt;
    return readout;
}

void StatusTracker::remember_place(quint64 window, const QSize& client, const StatusReadout& read) {
    place_window_ = window;
    client_size_ = client;
    if (read.found) {
        box_ = QRect(read.origin, QSize(layout::WIDTH * read.scale, layout::HEIGHT * read.scale));
        search_wait_ = 0;
    } else {
        box_.reset();
        search_wait_ = LOST_SEARCH_TICKS - 1;
    }
}

void StatusTracker::forget_place() {
    place_window_ = 0;
    box_.reset();
    client_size_ = QSize();
    search_wait_ = 0;
}

}  // namespace velmora::status_embed
