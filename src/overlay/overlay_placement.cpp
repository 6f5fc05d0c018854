// Keeps the view window where the player put it, across size and screen changes.
#include "app/rounding.h"
#include "config/config.h"
#include "overlay/overlay.h"
#include "overlay/cards/pause_toast_popup.h"
#include "overlay/cards/hotkey_border_overlay.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace velmora {

namespace {
std::optional<OverlayRatio> ratio_from_json(const Json& v) {
    if (!v.is_array() || v.size() < 2 || !v[0].is_number() || !v[1].is_number()) return std::nullopt;
    return OverlayRatio{v[0].get<double>(), v[1].get<double>()};
}
}  // namespace

QScreen* Overlay::_overlay_screen_for_point(int x, int y) const {
    if (QScreen* s = QGuiApplication::screenAt(QPoint(x, y))) return s;
    if (QScreen* s = screen()) return s;
    return QGuiApplication::primaryScreen();
}

std::optional<QRectF> Overlay::_overlay_available_geometry(QScreen* s) const {
    if (!s) s = _overlay_screen_for_point(x(), y());
    if (!s) return std::nullopt;
    return QRectF(s->availableGeometry());
}

std::optional<QList<double>> Overlay::_overlay_screen_state() const {
    const int cx = x() + std::max(1, width()) / 2;
    const int cy = y() + std::max(1, height()) / 2;
    QScreen* s = _overlay_screen_for_point(cx, cy);
    if (!s) return std::nullopt;
    const QRect a = s->availableGeometry();
    const double dpr = s->devicePixelRatio() > 0 ? round_to(s->devicePixelRatio(), 4) : 1.0;
    return QList<double>{double(a.x()), double(a.y()), double(a.width()), double(a.height()), dpr};
}

std::optional<OverlayRatio> Overlay::_overlay_center_ratio() const {
    const auto area = _overlay_available_geometry();
    if (!area) return std::nullopt;
    return overlay_center_ratio(x(), y(), width(), height(), *area);
}

QPoint Overlay::_clamp_overlay_pos(double px, double py, std::optional<QRectF> geom) const {
    if (!geom) geom = _overlay_available_geometry();
    if (!geom) return QPoint(round_half_even(px), round_half_even(py));
    return clamp_overlay_pos(px, py, width(), height(), *geom);
}

void Overlay::_remember_overlay_geometry(bool save) {
    if (_overlay_geometry_applying) return;
    try {
        CFG["pos"] = Json::array({x(), y()});
        if (const auto r = _overlay_center_ratio()) CFG["pos_anchor_ratio"] = Json::array({r->rx, r->ry});
        if (const auto st = _overlay_screen_state()) {
            Json list = Json::array();
            // The area in whole pixels, then the pixel ratio.
            for (int i = 0; i < st->size(); ++i) {
                if (i < 4)
                    list.push_back(qRound((*st)[i]));
                else
                    list.push_back((*st)[i]);
            }
            CFG["pos_screen"] = list;
            _overlay_last_screen_state = st;
        }
        if (save) save_cfg_logged(CFG);
    } catch (...) {
    }
}

void Overlay::_restore_overlay_position_from_cfg(std::optional<OverlayRatio> ratio) {
    double px = 300, py = 200;
    const Json& pos = CFG.contains("pos") ? CFG["pos"] : Json();
    if (pos.is_array() && pos.size() >= 2 && pos[0].is_number() && pos[1].is_number()) {
        px = pos[0].get<double>();
        py = pos[1].get<double>();
    }
    _overlay_geometry_applying = true;
    try {
        QScreen* target = _overlay_screen_for_point(int(px), int(py));
        const auto area = _overlay_available_geometry(target);
        if (!ratio) ratio = ratio_from_json(CFG.contains("pos_anchor_ratio") ? CFG["pos_anchor_ratio"] : Json());
        double tx = px, ty = py;
        if (ratio && area) {
            const QPointF p = overlay_pos_for_ratio(*ratio, width(), height(), *area);
            tx = p.x();
            ty = p.y();
        }
        move(area ? clamp_overlay_pos(tx, ty, width(), height(), *area)
                  : QPoint(round_half_even(tx), round_half_even(ty)));
    } catch (...) {
    }
    _overlay_geometry_applying = false;
    _remember_overlay_geometry(false);
}

void Overlay::_schedule_overlay_position_restore(std::optional<OverlayRatio> ratio) {
    if (!ratio) ratio = _overlay_center_ratio();
    if (!ratio) return;
    const OverlayRatio r = *ratio;
    QTimer::singleShot(0, this, [this, r] { _restore_overlay_position_from_cfg(r); });
    QTimer::singleShot(80, this, [this, r] { _restore_overlay_position_from_cfg(r); });
}

void Overlay::_check_overlay_screen_state() {
    const auto st = _overlay_screen_state();
    if (!st) return;
    if (!_overlay_last_screen_state) {
        _overlay_last_screen_state = st;
        _remember_overlay_geometry(false);
        return;
    }
    if (*st == *_overlay_last_screen_state) return;
    auto ratio = ratio_from_json(CFG.contains("pos_anchor_ratio") ? CFG["pos_anchor_ratio"] : Json());
    if (!ratio) ratio = _overlay_center_ratio();
    _restore_overlay_position_from_cfg(ratio);
    _remember_overlay_geometry(true);
}

void Overlay::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (_pause_toast) {
        _place_mode_toast();
        _pause_toast->raise();
    }
    _remember_overlay_geometry(false);
}

void Overlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (hotkey_border) {
        hotkey_border->setGeometry(rect());
        hotkey_border->raise();
    }
    if (_pause_toast) {
        _place_mode_toast();
        _pause_toast->raise();
    }
    QTimer::singleShot(0, this, &Overlay::_reapply_owner);
}

}  // namespace velmora
