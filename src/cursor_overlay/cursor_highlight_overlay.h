#pragma once

#include "cursor_overlay/cursor_style.h"
#include "cursor_overlay/game_window_probe.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QPainter;
class QTimer;

namespace velmora {

inline constexpr int CURSOR_ACTIVE_INTERVAL_MS = 4;
inline constexpr int CURSOR_IDLE_INTERVAL_MS = 150;
// Where the platform reports pointer moves, a move wakes the layer at once
// and the timer only has to notice the rest (the game window moving, another
// window in front) this often.
inline constexpr int CURSOR_STILL_RECHECK_MS = 50;
// How long an answer to "does a compositor run" is trusted. Without one the
// layer's transparent parts show black, so it stays hidden until one runs.
inline constexpr int CURSOR_COMPOSITOR_RECHECK_MS = 1000;
// "No pointer to draw"; any coordinate below -1000 is never drawn.
inline constexpr QPoint CURSOR_NO_POINTER{-9999, -9999};

// A transparent, click-through, always-on-top layer over the game's client
// area that draws a ring or a tinted arrow at the pointer. It stays shown
// (empty) while switched on so capture software keeps listing it.
class CursorHighlightOverlay : public QWidget {
    Q_OBJECT
  public:
    CursorHighlightOverlay();
    ~CursorHighlightOverlay() override;

    void set_enabled(bool enabled);
    void set_style(std::optional<int> size = std::nullopt,
                   std::optional<int> thickness = std::nullopt,
                   std::optional<QColor> color = std::nullopt,
                   std::optional<int> alpha = std::nullopt,
                   std::optional<bool> use_image_cursor = std::nullopt);
    // "enabled", "size", "thickness", "alpha", "color" (a QColor) and "use_image_cursor".
    QVariantMap snapshot() const;
    // Re-applies the owner and the click-through styles; failures are ignored.
    void sync_click_through();

    // One decision of the timer: draw at the pointer or show the empty layer.
    // `pointer_moved`: woken by a reported pointer move, which reuses the
    // client rectangle of the last tick.
    void tick(bool pointer_moved = false);

    bool is_enabled() const { return enabled_; }
    // Whether the layer can be shown without covering the game in black: a
    // compositor runs (the platform is asked at most once a second).
    bool compositor_available() { return _check_compositor(); }
    const CursorStyle& cursor_style() const { return style_; }
    // The pointer relative to the layer, or CURSOR_NO_POINTER.
    QPoint cursor_position() const { return cursor_; }
    std::optional<QRect> last_client_rect() const { return last_rect_; }
    int timer_interval() const { return interval_; }
    // Layer pixels the highlight at `cursor` covers, with room for
    // antialiasing; empty when there is no pointer to draw.
    QRect highlight_box(const QPoint& cursor) const;
    // The screen part (physical pixels) the highlight covers now; nothing
    // while no highlight is drawn. The rest of the layer is see-through.
    std::optional<QRect> drawn_screen_area() const;
    // How often the timer really fires: the interval, or the recheck period
    // while drawing with the pointer watched.
    int poll_interval() const;
    // Whether the timer runs (not while switched off or closed).
    bool polling() const;
    bool pointer_watched() const { return watching_pointer_; }
    QWidget* owner_window() const { return owner_; }
    const GameWindowProbe& probe() const { return probe_; }

  signals:
    // A compositor started or stopped.
    void compositorChanged(bool available);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void _show_empty_layer();
    void _set_interval(int ms);
    void _forget_pointer();
    void set_owner_window();
    void apply_click_through();
    void _show_layer();
    // The ring or the arrow for a pointer at `cursor` (layer coordinates).
    void _paint_highlight(QPainter& painter, const QPoint& cursor) const;
    // The highlight drawn once per style and scale, to be blitted.
    const QImage& _highlight_image();
    // Repaints only where the highlight was and where it is now.
    void _update_highlight();
    // Watches the pointer while drawing (where the platform can), not otherwise.
    void _update_pointer_watch(bool drawing);
    void _on_pointer_moved();
    void _apply_poll_interval();
    // Asks the platform again once the last answer is old, or at once when forced.
    bool _check_compositor(bool force = false);
    // Switched on without a compositor: hidden, idle, the timer watching for one.
    void _hold_off();

    CursorStyle style_;
    bool enabled_ = false;
    QPoint cursor_ = CURSOR_NO_POINTER;
    // Where the last requested paint put the highlight; empty when none.
    QRect drawn_box_;
    QImage highlight_image_;
    std::optional<QRect> last_rect_;
    int interval_ = CURSOR_IDLE_INTERVAL_MS;
    QTimer* timer_ = nullptr;
    QWidget* owner_ = nullptr;
    GameWindowProbe probe_;
    platform::WindowId client_window_ = 0;  // whose client area client_px_ is
    std::optional<platform::ScreenRect> client_px_;
    bool closed_ = false;
    bool watching_pointer_ = false;
    QTimer* motion_timer_ = nullptr;
    qint64 last_tick_ms_ = 0;
    bool compositor_ = true;
    std::optional<qint64> compositor_checked_ms_;
};

}  // namespace velmora
