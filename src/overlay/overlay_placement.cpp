// Keeps the view window where the player put it, across size and screen changes.
#include "overlay/overlay_placement.h"

#include "base/rounding.h"
#include "config/config_owner.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace velmora {

// The view is the Qt parent, so this object and its timer are deleted with it. Screen changes are
// found by polling every 700 ms.
OverlayPlacement::OverlayPlacement(QWidget& view) : QObject(&view), _view(view) {
    _screen_timer = new QTimer(this);
    _screen_timer->setInterval(700);
    connect(_screen_timer, &QTimer::timeout, this, &OverlayPlacement::check_screen_state);
    _screen_timer->start();
}

// A point may lie on no screen, for example after a monitor was unplugged; then the view's own
// screen serves, then the primary one. Null is still possible, and callers check for it.
QScreen* OverlayPlacement::screen_for_point(int x, int y) const {
    if (QScreen* s = QGuiApplication::screenAt(QPoint(x, y))) return s;
    if (QScreen* s = _view.screen()) return s;
    return QGuiApplication::primaryScreen();
}

// A null screen means the one under the view's top-left corner.
std::optional<QRectF> OverlayPlacement::available_geometry(QScreen* s) const {
    if (!s) s = screen_for_point(_view.x(), _view.y());
    if (!s) return std::nullopt;
    return QRectF(s->availableGeometry());
}

// The view's centre picks the screen, so a view across two monitors belongs to the one holding its
// middle. The pixel ratio is rounded to 4 places because states are compared for exact equality.
std::optional<QList<double>> OverlayPlacement::screen_state() const {
    const int cx = _view.x() + std::max(1, _view.width()) / 2;
    const int cy = _view.y() + std::max(1, _view.height()) / 2;
    QScreen* s = screen_for_point(cx, cy);
    if (!s) return std::nullopt;
    const QRect a = s->availableGeometry();
    const double dpr = s->devicePixelRatio() > 0 ? round_to(s->devicePixelRatio(), 4) : 1.0;
    return QList<double>{double(a.x()), double(a.y()), double(a.width()), double(a.height()), dpr};
}

std::optional<OverlayRatio> OverlayPlacement::stored_ratio() {
    const auto& r = config().model().placement.anchor_ratio;
    if (!r) return std::nullopt;
    return OverlayRatio{(*r)[0], (*r)[1]};
}

std::optional<OverlayRatio> OverlayPlacement::center_ratio() const {
    const auto area = available_geometry();
    if (!area) return std::nullopt;
    return overlay_center_ratio(_view.x(), _view.y(), _view.width(), _view.height(), *area);
}

void OverlayPlacement::remember(bool save) {
    // Moves made by restore_from_cfg() also arrive here through the view's move event; they are
    // skipped, and the restore records the final position itself.
    if (_applying) return;
    std::optional<std::array<double, 2>> ratio;
    if (const auto r = center_ratio()) ratio = std::array<double, 2>{r->rx, r->ry};
    std::optional<std::array<double, 5>> screen;
    if (const auto st = screen_state()) {
        // The area in whole pixels, then the pixel ratio.
        screen = std::array<double, 5>{};
        for (int i = 0; i < 5; ++i) (*screen)[i] = i < 4 ? double(qRound((*st)[i])) : (*st)[i];
        _last_screen_state = st;
    }
    const std::array<int, 2> pos{_view.x(), _view.y()};
    if (save)
        config().save_view_placement(pos, ratio, screen);
    else
        config().store_view_placement(pos, ratio, screen);
}

// The given ratio comes first, then the stored one; with neither, or without a screen area, the
// stored pixel position is used.
void OverlayPlacement::restore_from_cfg(std::optional<OverlayRatio> ratio) {
    const std::array<int, 2> pos = config().model().placement.pos;
    const double px = pos[0], py = pos[1];
    _applying = true;
    // The screen is chosen by the stored position, not by where the view is now, so the view
    // returns to the monitor it was left on.
    QScreen* target = screen_for_point(int(px), int(py));
    const auto area = available_geometry(target);
    if (!ratio) ratio = stored_ratio();
    double tx = px, ty = py;
    if (ratio && area) {
        const QPointF p = overlay_pos_for_ratio(*ratio, _view.width(), _view.height(), *area);
        tx = p.x();
        ty = p.y();
    }
    // Clamping needs a screen area; without one the position is only rounded to whole pixels.
    _view.move(area ? clamp_overlay_pos(tx, ty, _view.width(), _view.height(), *area)
                    : QPoint(round_half_even(tx), round_half_even(ty)));
    _applying = false;
    remember(false);
}

// The ratio is fixed now and copied into both calls, because a resize or the first restore may
// change what center_ratio() would give. The second pass at 80 ms covers size changes that come
// after the first.
void OverlayPlacement::schedule_restore(std::optional<OverlayRatio> ratio) {
    if (!ratio) ratio = center_ratio();
    if (!ratio) return;
    const OverlayRatio r = *ratio;
    QTimer::singleShot(0, this, [this, r] { restore_from_cfg(r); });
    QTimer::singleShot(80, this, [this, r] { restore_from_cfg(r); });
}

void OverlayPlacement::check_screen_state() {
    const auto st = screen_state();
    if (!st) return;
    // The first reading only sets the baseline; there is nothing yet to compare it with, so the
    // view is not moved.
    if (!_last_screen_state) {
        _last_screen_state = st;
        remember(false);
        return;
    }
    if (*st == *_last_screen_state) return;
    // The stored ratio goes first because center_ratio() measures against the area as it is after
    // the change.
    auto ratio = stored_ratio();
    if (!ratio) ratio = center_ratio();
    restore_from_cfg(ratio);
    // Recording the result also updates the last known state, so the next poll sees no difference
    // and does not restore again.
    remember(true);
}

}  // namespace velmora
