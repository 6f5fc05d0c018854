#include "hud_magnifier.h"

#include "base/app_paths.h"
#include "base/clock.h"
#include "cursor_overlay/game_window_probe.h"
#include "magnifier_display.h"
#include "platform/desktop.h"
#include "select_command_watch.h"
#include "selection_layer.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace velmora::magnifier {

namespace {
QRect to_logical(const platform::ScreenRect& r, qreal ratio) {
    return QRect(int(std::lround(r.x / ratio)), int(std::lround(r.y / ratio)), int(std::lround(r.width / ratio)),
                 int(std::lround(r.height / ratio)));
}
}  // namespace

HudMagnifier::HudMagnifier(const QString& data_dir, QObject* parent)
    : QObject(parent),
      settings_path_(QDir(data_dir).filePath(QStringLiteral("hud_magnifier.json"))),
      settings_(load_magnifier_settings(settings_path_)),
      probe_(new GameWindowProbe),
      watch_(new SelectCommandWatch(QDir(data_dir).filePath(QStringLiteral("hud_magnifier.select")), this)),
      display_(new MagnifierDisplay) {
    connect(watch_, &SelectCommandWatch::requested, this, &HudMagnifier::begin_selection);
    connect(display_, &MagnifierDisplay::placed_by_user, this, &HudMagnifier::on_placed_by_user);
    connect(&timer_, &QTimer::timeout, this, &HudMagnifier::tick);
    if (settings_.area) display_->set_area_size(settings_.area->size());
}

HudMagnifier::~HudMagnifier() {
    delete layer_.data();
    delete display_;
    delete probe_;
}

void HudMagnifier::start() {
    watch_->start();
    timer_.start(IDLE_INTERVAL_MS);
    tick();
}

// The game's place is asked at most every GEOMETRY_CHECK_MS while frames
// flow: two round trips to the X server a frame would cost more than the
// frame itself. Selections and drags ask afresh.
std::optional<HudMagnifier::Client> HudMagnifier::game_client(bool fresh) {
    if (!game_) return std::nullopt;
    const qint64 now = clock::monotonic_ms();
    if (!fresh && client_ && client_game_ == game_ && now - client_checked_ms_ < GEOMETRY_CHECK_MS) return client_;
    client_ = query_game_client();
    client_game_ = game_;
    client_checked_ms_ = now;
    return client_;
}

std::optional<HudMagnifier::Client> HudMagnifier::query_game_client() {
    const auto rect = platform::desktop().client_rect_on_screen(game_);
    if (!rect || rect->width <= 0 || rect->height <= 0) {
        game_ = 0;  // gone; wait for the next one
        return std::nullopt;
    }
    QScreen* screen = QGuiApplication::screenAt(QPoint(rect->x, rect->y));
    if (!screen) screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    return Client{to_logical(*rect, ratio), ratio};
}

// Our own windows in front (the display under a drag, the selection layer)
// keep the game counted as in front.
bool HudMagnifier::game_in_front() {
    auto& desktop = platform::desktop();
    const platform::WindowId front = desktop.foreground_window();
    if (!front) return false;
    if (front == game_) return true;
    if ((display_->isVisible() && front == desktop.root_window(display_->winId())) ||
        (layer_ && front == desktop.root_window(layer_->winId())))
        return game_ != 0;
    if (probe_->is_game_ocr_process(front)) {
        game_ = front;
        return true;
    }
    return false;
}

void HudMagnifier::tick() {
    const bool in_front = game_in_front();
    if (selection_pending_ && in_front && !layer_) begin_selection();
    const std::optional<Client> client = game_client();
    if (!client || !in_front || !settings_.area || layer_) {
        hide_display();
        timer_.setInterval(IDLE_INTERVAL_MS);
        return;
    }
    place_display(*client);
    capture_frame();
    // A still game costs little: the longer nothing changes, the less often we look.
    timer_.setInterval(unchanged_frames_ >= QUIET_FRAMES   ? QUIET_INTERVAL_MS
                       : unchanged_frames_ >= STILL_FRAMES ? STILL_INTERVAL_MS
                                                           : LIVE_INTERVAL_MS);
}

void HudMagnifier::hide_display() {
    if (display_->isVisible() && !display_->dragging()) display_->hide();
    unchanged_frames_ = 0;
}

void HudMagnifier::place_display(const Client& client) {
    if (display_->dragging()) return;
    // The window manager may have moved it (Alt-drag is often its own move):
    // a position we did not set, with the game where it was, is the player's.
    if (display_->isVisible() && placed_at_ && placed_for_ && placed_for_->logical == client.logical &&
        display_->pos() != *placed_at_) {
        on_placed_by_user(display_->pos(), settings_.zoom);
        return;
    }
    const QRect& area = *settings_.area;
    const QPoint offset = settings_.display_offset.value_or(
        QPoint(int(std::lround(area.x() / client.ratio)),
               int(std::lround((area.y() + area.height()) / client.ratio)) + 12));
    const QPoint top_left = client.logical.topLeft() + offset;
    const QSize size = display_->size_for_zoom(settings_.zoom, client.ratio);
    if (display_->pos() != top_left || display_->size() != size) display_->setGeometry(QRect(top_left, size));
    placed_at_ = top_left;
    placed_for_ = client;
    if (!display_->isVisible()) {
        display_->show();
        platform::desktop().set_topmost(display_->winId());
    }
}

void HudMagnifier::capture_frame() {
    const QRect& a = *settings_.area;
    std::optional<QImage> frame =
        platform::desktop().capture_client_region(game_, platform::ScreenRect{a.x(), a.y(), a.width(), a.height()});
    if (!frame) {
        client_.reset();  // moved, resized or gone: look again next time
        return;
    }
    if (*frame == display_->frame()) {
        ++unchanged_frames_;
        return;
    }
    unchanged_frames_ = 0;
    display_->set_frame(*frame);
}

void HudMagnifier::begin_selection() {
    if (layer_) {
        layer_->raise();
        return;
    }
    if (!game_) game_in_front();  // the game may be in front without a tick yet
    const std::optional<Client> client = game_client(true);
    selection_pending_ = !client;  // no game yet: choose once it is in front
    if (!client) return;
    hide_display();
    layer_ = new SelectionLayer(client->logical, client->ratio);
    connect(layer_, &SelectionLayer::selected, this, &HudMagnifier::on_selected);
    // Queued: while the signal runs the layer is half destroyed and layer_
    // still names it; after it, layer_ is empty.
    connect(layer_, &SelectionLayer::destroyed, this, [this] { tick(); }, Qt::QueuedConnection);
    layer_->show();
}

void HudMagnifier::on_selected(const QRect& area) {
    settings_.area = area;
    display_->set_area_size(area.size());
    display_->set_frame({});
    save();
}

void HudMagnifier::on_placed_by_user(const QPoint& top_left, double zoom) {
    const std::optional<Client> client = game_client(true);
    if (!client) return;
    settings_.display_offset = top_left - client->logical.topLeft();
    settings_.zoom = zoom;
    placed_at_ = top_left;
    save();
}

void HudMagnifier::save() { save_magnifier_settings(settings_path_, settings_); }

}  // namespace velmora::magnifier
