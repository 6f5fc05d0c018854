#include "cursor_overlay/cursor_highlight_overlay.h"

#include "base/clock.h"
#include "cursor_overlay/cursor_painter.h"
#include "cursor_overlay/cursor_pixel_map.h"
#include "cursor_overlay/screen_mapping.h"
#include "platform/desktop.h"

#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

namespace velmora {

CursorHighlightOverlay::CursorHighlightOverlay() : QWidget(nullptr) {
    // The owner keeps the layer off the taskbar without the tool-window style,
    // which would hide it from capture software.
    owner_ = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    owner_->setAttribute(Qt::WA_NativeWindow);
    owner_->setWindowTitle(QStringLiteral("_VelmoraCursorOwner"));
    owner_->resize(1, 1);
    owner_->winId();

    setWindowTitle(QStringLiteral("마우스 커서"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Not taking the focus is what keeps the game in front under the layer.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus);
    resize(1, 1);

    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::CoarseTimer);
    timer_->setInterval(interval_);
    connect(timer_, &QTimer::timeout, this, [this] {
        try {
            tick();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "velmora: cursor layer tick failed: %s\n", e.what());
        }
    });
    timer_->start();
    motion_timer_ = new QTimer(this);
    motion_timer_->setTimerType(Qt::PreciseTimer);
    motion_timer_->setSingleShot(true);
    connect(motion_timer_, &QTimer::timeout, this, [this] {
        try {
            tick(true);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "velmora: cursor layer tick failed: %s\n", e.what());
        }
    });

    set_owner_window();
    apply_click_through();
}

CursorHighlightOverlay::~CursorHighlightOverlay() {
    _update_pointer_watch(false);
    delete owner_;
}

int CursorHighlightOverlay::poll_interval() const { return timer_->interval(); }

bool CursorHighlightOverlay::polling() const { return timer_->isActive(); }

void CursorHighlightOverlay::_apply_poll_interval() {
    const int wanted = (interval_ == CURSOR_ACTIVE_INTERVAL_MS && watching_pointer_)
                           ? CURSOR_STILL_RECHECK_MS
                           : interval_;
    // Only the 4 ms poll needs precision; the slower checks may share a
    // wake-up with the program's other timers.
    const Qt::TimerType type =
        wanted == CURSOR_ACTIVE_INTERVAL_MS ? Qt::PreciseTimer : Qt::CoarseTimer;
    if (timer_->interval() == wanted && timer_->timerType() == type) return;
    timer_->setTimerType(type);
    timer_->setInterval(wanted);  // an active timer restarts with both
}

void CursorHighlightOverlay::_update_pointer_watch(bool drawing) {
    auto& desktop = platform::desktop();
    if (drawing && !watching_pointer_ && desktop.can_watch_pointer()) {
        watching_pointer_ = desktop.watch_pointer([this] { _on_pointer_moved(); });
    } else if (!drawing && watching_pointer_) {
        desktop.watch_pointer({});
        watching_pointer_ = false;
        motion_timer_->stop();
    }
    _apply_poll_interval();
}

void CursorHighlightOverlay::_on_pointer_moved() {
    // One tick per move batch, never closer than the drawing interval.
    if (closed_ || motion_timer_->isActive()) return;
    const qint64 since = clock::monotonic_ms() - last_tick_ms_;
    motion_timer_->start(int(std::clamp<qint64>(CURSOR_ACTIVE_INTERVAL_MS - since, 0,
                                                CURSOR_ACTIVE_INTERVAL_MS)));
}

void CursorHighlightOverlay::_set_interval(int ms) {
    const int wanted = std::max(1, ms);
    if (wanted == interval_) return;
    interval_ = wanted;
    // QTimer takes a new interval in place; a stopped timer (closed layer) stays stopped.
    _apply_poll_interval();
}

void CursorHighlightOverlay::_forget_pointer() {
    cursor_ = CURSOR_NO_POINTER;
    last_rect_.reset();
}

bool CursorHighlightOverlay::_check_compositor(bool force) {
    const qint64 now = clock::monotonic_ms();
    if (!force && compositor_checked_ms_ &&
        now - *compositor_checked_ms_ < CURSOR_COMPOSITOR_RECHECK_MS)
        return compositor_;
    compositor_checked_ms_ = now;
    const bool available = platform::desktop().has_compositor();
    if (available != compositor_) {
        compositor_ = available;
        emit compositorChanged(available);
    }
    return compositor_;
}

void CursorHighlightOverlay::_hold_off() {
    if (isVisible()) hide();
    _forget_pointer();
    _set_interval(CURSOR_IDLE_INTERVAL_MS);
    _update_pointer_watch(false);
}

void CursorHighlightOverlay::set_enabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) {
        if (isVisible()) hide();
        _forget_pointer();
        _set_interval(CURSOR_IDLE_INTERVAL_MS);
        _update_pointer_watch(false);
        // Switched off, a tick could only hide a hidden layer again.
        timer_->stop();
        return;
    }
    _set_interval(CURSOR_IDLE_INTERVAL_MS);
    if (!closed_ && !timer_->isActive()) timer_->start();
    if (!_check_compositor(true)) {
        _hold_off();
        return;
    }
    _show_empty_layer();
}

void CursorHighlightOverlay::set_style(std::optional<int> size, std::optional<int> thickness,
                                       std::optional<QColor> color, std::optional<int> alpha,
                                       std::optional<bool> use_image_cursor) {
    apply_cursor_style(style_, size, thickness, color, alpha, use_image_cursor);
    highlight_image_ = QImage();
    _update_highlight();
}

QVariantMap CursorHighlightOverlay::snapshot() const {
    return {{QStringLiteral("enabled"), enabled_},
            {QStringLiteral("size"), style_.ring_size},
            {QStringLiteral("thickness"), style_.pen_width},
            {QStringLiteral("alpha"), style_.fill_alpha},
            {QStringLiteral("color"), QVariant::fromValue(QColor(style_.color))},
            {QStringLiteral("use_image_cursor"), style_.use_image_cursor}};
}

void CursorHighlightOverlay::set_owner_window() {
    const platform::WindowId layer = winId();
    if (!layer || !owner_) return;
    auto& desktop = platform::desktop();
    desktop.set_owner(layer, owner_->winId());
    desktop.set_topmost(layer);
}

void CursorHighlightOverlay::apply_click_through() {
    const platform::WindowId layer = winId();
    if (!layer) return;
    auto& desktop = platform::desktop();
    desktop.set_click_through(layer, true);
    desktop.set_skip_taskbar(layer);
}

void CursorHighlightOverlay::sync_click_through() {
    if (owner_ && owner_->winId()) set_owner_window();
    apply_click_through();
}

QRect CursorHighlightOverlay::highlight_box(const QPoint& cursor) const {
    if (cursor.x() < -1000 || cursor.y() < -1000) return {};
    // Two pixels of slack: a wide antialiased stroke may bleed past the box.
    constexpr int SLACK = 2;
    const QRect box =
        style_.use_image_cursor
            ? QRect(cursor + QPoint(1, 1), QSize(CURSOR_IMAGE_WIDTH, CURSOR_IMAGE_HEIGHT))
            : QRect(cursor.x() - style_.ring_size / 2, cursor.y() - style_.ring_size / 2,
                    style_.ring_size, style_.ring_size);
    return box.adjusted(-SLACK, -SLACK, SLACK, SLACK);
}

std::optional<QRect> CursorHighlightOverlay::drawn_screen_area() const {
    const QRect box = highlight_box(cursor_) & rect();
    if (!isVisible() || box.isEmpty() || !client_px_ || width() <= 0 || height() <= 0)
        return std::nullopt;
    // The layer spans the client area, so its pixels scale to the client's.
    const double sx = double(client_px_->width) / width();
    const double sy = double(client_px_->height) / height();
    const int left = client_px_->x + int(std::floor(box.left() * sx));
    const int top = client_px_->y + int(std::floor(box.top() * sy));
    const int right = client_px_->x + int(std::ceil((box.right() + 1) * sx));
    const int bottom = client_px_->y + int(std::ceil((box.bottom() + 1) * sy));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void CursorHighlightOverlay::_update_highlight() {
    // The layer can be as large as the game's client area; repainting all of
    // it on every pointer move costs the program and the display server far
    // more than the ring itself.
    const QRect now = highlight_box(cursor_) & rect();
    if (!drawn_box_.isEmpty()) update(drawn_box_);
    if (!now.isEmpty()) update(now);
    drawn_box_ = now;
}

void CursorHighlightOverlay::_show_layer() {
    if (closed_) return;
    show();
    sync_click_through();
    // Shown afresh the whole layer is painted anyway.
    drawn_box_ = highlight_box(cursor_) & rect();
    update();
}

void CursorHighlightOverlay::_show_empty_layer() {
    cursor_ = CURSOR_NO_POINTER;
    const QRect target = last_rect_.value_or(QRect(0, 0, 1, 1));
    if (geometry() != target) {
        setGeometry(target);
        drawn_box_ = QRect();  // a resized layer is painted whole
    }
    if (!isVisible())
        _show_layer();
    else
        _update_highlight();  // nothing at all when the layer is already empty
}

void CursorHighlightOverlay::tick(bool pointer_moved) {
    if (closed_) return;
    last_tick_ms_ = clock::monotonic_ms();
    if (enabled_ && !_check_compositor()) {
        _hold_off();
        return;
    }
    auto& desktop = platform::desktop();
    std::optional<QRect> mapped;
    std::optional<platform::ScreenPoint> pointer;
    if (enabled_) {
        const platform::WindowId fg = desktop.foreground_window();
        if (fg && probe_.is_game_ocr_process(fg)) {
            pointer = desktop.cursor_pos();
            // A reported move changes only the pointer: the game window's
            // place is asked again by the timer's rechecks, not at every move.
            const bool reuse = pointer_moved && watching_pointer_ && client_window_ == fg;
            const auto client = !pointer ? std::nullopt
                                : reuse  ? client_px_
                                         : desktop.client_rect_on_screen(fg);
            client_window_ = client ? fg : 0;
            client_px_ = client;
            if (client) {
                const int right = client->x + client->width;
                const int bottom = client->y + client->height;
                const bool inside = pointer->x >= client->x && pointer->x < right &&
                                    pointer->y >= client->y && pointer->y < bottom;
                if (inside) mapped = screen_rect_to_qt_rect(client->x, client->y, right, bottom);
            }
        }
    }

    if (!mapped) {
        _set_interval(CURSOR_IDLE_INTERVAL_MS);
        _update_pointer_watch(false);
        if (enabled_) {
            _show_empty_layer();
        } else {
            _forget_pointer();
            if (isVisible()) hide();
        }
        return;
    }

    _set_interval(CURSOR_ACTIVE_INTERVAL_MS);
    _update_pointer_watch(true);
    bool geometry_changed = false;
    if (geometry() != *mapped) {
        setGeometry(*mapped);
        geometry_changed = true;
    }
    last_rect_ = *mapped;
    const QPoint relative = screen_px_to_qt_pos(pointer->x, pointer->y) - mapped->topLeft();
    const bool moved = relative != cursor_;
    cursor_ = relative;
    if (!isVisible()) {
        _show_layer();
    } else if (geometry_changed) {
        drawn_box_ = highlight_box(cursor_) & rect();
        update();
    } else if (moved) {
        _update_highlight();
    }
}

void CursorHighlightOverlay::_paint_highlight(QPainter& painter, const QPoint& cursor) const {
    if (style_.use_image_cursor) {
        paint_cursor_arrow(painter, cursor + QPoint(1, 1), style_);
    } else {
        const int half = style_.ring_size / 2;
        paint_cursor_ring(
            painter,
            QRect(cursor.x() - half, cursor.y() - half, style_.ring_size, style_.ring_size),
            style_);
    }
}

const QImage& CursorHighlightOverlay::_highlight_image() {
    const qreal dpr = devicePixelRatioF();
    if (!highlight_image_.isNull() && highlight_image_.devicePixelRatio() == dpr)
        return highlight_image_;
    // Drawn once per style, with the pointer at the image's own origin offset
    // by the box's corner; blitting it gives the very pixels painting would.
    const QRect box = highlight_box(QPoint(0, 0));
    highlight_image_ = QImage(box.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    highlight_image_.setDevicePixelRatio(dpr);
    highlight_image_.fill(Qt::transparent);
    QPainter painter(&highlight_image_);
    _paint_highlight(painter, -box.topLeft());
    return highlight_image_;
}

void CursorHighlightOverlay::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& part : event->region()) painter.fillRect(part, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (cursor_.x() < -1000 || cursor_.y() < -1000) return;
    // Rasterising the antialiased ring at every move is most of a move's
    // cost; a blit of the same pixels is not. A fractional scale would put
    // the blit between device pixels, so there the ring is painted.
    const qreal dpr = devicePixelRatioF();
    if (dpr != qRound(dpr)) {
        _paint_highlight(painter, cursor_);
        return;
    }
    painter.drawImage(cursor_ + highlight_box(QPoint(0, 0)).topLeft(), _highlight_image());
}

void CursorHighlightOverlay::closeEvent(QCloseEvent* event) {
    // Closed at exit: the timer must not show the layer again.
    closed_ = true;
    timer_->stop();
    _update_pointer_watch(false);
    if (owner_) owner_->close();
    event->accept();
}

}  // namespace velmora
