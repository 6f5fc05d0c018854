#pragma once

#include "overlay/placement_math.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRectF>

#include <optional>

class QScreen;
class QTimer;
class QWidget;

namespace velmora {

// Keeps the view window where the player put it, across size and screen
// changes: remembers its place (pos, pos_anchor_ratio, pos_screen) and puts it
// back, and checks every 700 ms whether the screens changed under it.
class OverlayPlacement : public QObject {
    Q_OBJECT
public:
    explicit OverlayPlacement(QWidget& view);

    // The view's centre as a ratio of its screen's available area.
    std::optional<OverlayRatio> center_ratio() const;
    // The ratio last remembered, if any.
    static std::optional<OverlayRatio> stored_ratio();
    // Writes the current place into the configuration (and the file when `save`).
    void remember(bool save);
    // Moves the view to the stored place, keeping `ratio` (else the stored one).
    void restore_from_cfg(std::optional<OverlayRatio> ratio = std::nullopt);
    // Restores now and once more after the layout settles.
    void schedule_restore(std::optional<OverlayRatio> ratio = std::nullopt);
    // Puts the view back when the screen under it changed since the last check.
    void check_screen_state();

    // The screen state last seen: the available area, then the pixel ratio.
    std::optional<QList<double>> last_screen_state() const { return _last_screen_state; }
    void set_last_screen_state(std::optional<QList<double>> state) { _last_screen_state = state; }

private:
    QScreen* screen_for_point(int x, int y) const;
    std::optional<QRectF> available_geometry(QScreen* screen = nullptr) const;
    std::optional<QList<double>> screen_state() const;

    QWidget& _view;
    QTimer* _screen_timer = nullptr;
    bool _applying = false;
    std::optional<QList<double>> _last_screen_state;
};

}  // namespace velmora
