#pragma once

#include "magnifier_settings.h"
#include "selection_layer.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <optional>

namespace velmora {
class GameWindowProbe;
}

namespace velmora::magnifier {

class MagnifierDisplay;
class SelectCommandWatch;

// The magnifier program's heart: finds the game window, shows the chosen area
// of it enlarged while the game is in front, keeps the display beside the game
// as it moves, runs the selection on request and saves every change at once.
class HudMagnifier : public QObject {
    Q_OBJECT
  public:
    HudMagnifier(const QString& data_dir, QObject* parent = nullptr);
    ~HudMagnifier() override;

    void start();
    // One step: find the game, place or hide the display, capture a frame.
    void tick();
    // Lets the player drag out a new area over the game; without a known game
    // window the request waits until the game comes to the front.
    void begin_selection();
    bool selection_pending() const { return selection_pending_; }

    const MagnifierSettings& settings() const { return settings_; }
    MagnifierDisplay* display() const { return display_; }
    SelectionLayer* selection_layer() const { return layer_; }
    int interval_ms() const { return timer_.interval(); }

    static constexpr int LIVE_INTERVAL_MS = 40;   // 25 frames a second while the content moves
    static constexpr int STILL_INTERVAL_MS = 250;  // after STILL_FRAMES unchanged frames
    static constexpr int QUIET_INTERVAL_MS = 500;  // after QUIET_FRAMES unchanged frames
    static constexpr int IDLE_INTERVAL_MS = 250;   // no game or no area
    static constexpr int STILL_FRAMES = 10;
    static constexpr int QUIET_FRAMES = 20;
    static constexpr int GEOMETRY_CHECK_MS = 200;

  private:
    struct Client {
        QRect logical;  // the client area in logical screen coordinates
        qreal ratio;    // client pixels per logical pixel
    };
    std::optional<Client> game_client(bool fresh = false);
    std::optional<Client> query_game_client();
    bool game_in_front();
    void hide_display();
    void place_display(const Client& client);
    void capture_frame();
    void on_selected(const QRect& area);
    void on_placed_by_user(const QPoint& top_left, double zoom);
    void save();

    QString settings_path_;
    MagnifierSettings settings_;
    GameWindowProbe* probe_;
    SelectCommandWatch* watch_;
    MagnifierDisplay* display_;
    QPointer<SelectionLayer> layer_;
    QTimer timer_;
    quint64 game_ = 0;
    std::optional<Client> client_;
    quint64 client_game_ = 0;
    qint64 client_checked_ms_ = 0;
    std::optional<QPoint> placed_at_;
    std::optional<Client> placed_for_;
    int unchanged_frames_ = 0;
    bool selection_pending_ = false;
};

}  // namespace velmora::magnifier
