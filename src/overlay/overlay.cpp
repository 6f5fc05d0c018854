#include "overlay/overlay.h"

#include "widgets/menu_style.h"
#include "config/config.h"
#include "config/config_access.h"
#include "cursor_overlay/cursor_highlight_overlay.h"
#include "overlay/cards/view_scale.h"
#include "overlay/cards/alt_move_filter.h"
#include "overlay/cards/drag_background_panel.h"
#include "overlay/cards/hotkey_border_overlay.h"
#include "overlay/cards/stopwatch.h"
#include "overlay/view_owner_proxy.h"
#include "input/key_poller.h"
#include "input/raw_input_wheel_hook.h"
#include "platform/desktop.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

Overlay::Overlay() : QWidget(nullptr) {
    _create_cursor_highlight();
    setWindowTitle(QStringLiteral("Velmora 뷰창"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QWidget{background: transparent;}"));
    _bg_alpha = int(cfg_number("bg_alpha", 120));

    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Showing must never take the focus from the game: a focused view window
    // would make the game lose the foreground and every hotkey with it.
    setAttribute(Qt::WA_ShowWithoutActivating, true);

    // Start at one tile: the first placement then puts the top-left corner at
    // the stored position, and later growth happens around that centre.
    const int tile = vget(QStringLiteral("view_tile"), 74);
    resize(tile, tile);
    _placement = new OverlayPlacement(*this);
    _placement->restore_from_cfg();
    build_frame();

    _fx_clock.start();
    _fx_timer = new QTimer(this);
    _fx_timer->setInterval(50);
    connect(_fx_timer, &QTimer::timeout, this, &Overlay::_fx_tick);
    _fx_timer->start();
    _input_mode_indicator_timer = new QTimer(this);
    _input_mode_indicator_timer->setInterval(200);
    connect(_input_mode_indicator_timer, &QTimer::timeout, this,
            &Overlay::update_input_mode_indicator);
    _input_mode_indicator_timer->start();

    stopwatch = new Stopwatch(content);
    rebuild_fixed_widgets(true);
    dynamic_widgets.clear();
    _dynamic_order.clear();
    _pause_snapshot = {};

    const auto stored_ratio = _placement->center_ratio();
    _view_had_display_groups = any_display_group_on();
    rebuild_layout();
    std::optional<OverlayRatio> ratio;
    const Json& r = CFG.contains("pos_anchor_ratio") ? CFG["pos_anchor_ratio"] : Json();
    if (r.is_array() && r.size() >= 2 && r[0].is_number() && r[1].is_number())
        ratio = OverlayRatio{r[0].get<double>(), r[1].get<double>()};
    else
        ratio = stored_ratio;
    _placement->schedule_restore(ratio);

    if (cfg_bool("overlay_view_visible", true) && any_display_group_on())
        show();
    else
        hide();

    _gc_timer = new QTimer(this);
    _gc_timer->setInterval(500);
    connect(_gc_timer, &QTimer::timeout, this, &Overlay::_gc_tick);
    _gc_timer->start();

    start_input_sources();

    _alt_move_filter = new _AltMoveFilter(this);
    qApp->installEventFilter(_alt_move_filter);

    _owner_proxy = new _ViewOwnerProxy();

    _auto_pause = new AutoPause(*this, this);

    connect(qApp, &QCoreApplication::aboutToQuit, this, &Overlay::_shutdown_at_quit);
}

Overlay::~Overlay() {
    if (_alt_move_filter) qApp->removeEventFilter(_alt_move_filter);
    delete _owner_proxy;
    delete cursor_highlight;
    if (_pause_toast) delete _pause_toast;
}

void Overlay::build_frame() {
    root_layout = new QVBoxLayout(this);
    root_layout->setContentsMargins(0, 0, 0, 0);
    root_layout->setSpacing(0);
    bg_panel = new DragBackgroundPanel(this);
    bg_panel->setContentsMargins(0, 0, 0, 0);
    root_layout->addWidget(bg_panel);
    content = bg_panel->content;
    hotkey_border = new HotkeyBorderOverlay(this);
    hotkey_border->setGeometry(rect());
    hotkey_border->raise();
    hotkey_border->show();
}

qint64 Overlay::shared_fx_elapsed_ms() const {
    return _fx_clock.isValid() ? _fx_clock.elapsed() : 0;
}

void Overlay::paintEvent(QPaintEvent*) {
    // Replace, don't blend: the window itself is fully transparent; the panel
    // and the cards paint everything visible.
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
}

void Overlay::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.setStyleSheet(MENU_STYLE);
    QAction* settings = menu.addAction(QStringLiteral("설정"));
    menu.addSeparator();
    QAction* close_view = menu.addAction(QStringLiteral("뷰창 종료"));
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == settings) show_settings();
    if (chosen == close_view) hide();  // the stored wish to see the view stays
    event->accept();
}

void Overlay::closeEvent(QCloseEvent* event) {
    // At exit the last position reaches the file with one more save.
    _placement->remember(false);
    save_cfg_logged(CFG);
    // A close through the window manager only hides the view: the program runs
    // on and can show it again, so the input sources stay until the quit.
    event->accept();
}

void Overlay::_shutdown_at_quit() {
    _close_cursor_highlight();
    if (ri_hook) ri_hook->stop();
    if (poller) poller->stop();
    if (_fx_timer) _fx_timer->stop();
}

}  // namespace velmora

namespace velmora {

void Overlay::start_input_sources() {
    // Each source exists wherever the platform can deliver its input.
    auto& desktop = platform::desktop();
    if (desktop.can_read_wheel()) {
        ri_hook = new RawInputWheelHook(this, this);
        ri_hook->start();
    }
    if (desktop.can_read_keys()) {
        poller = new KeyPoller(this, this);
        poller->start();
    }
}

void Overlay::rebuild_input_mapping() {
    if (ri_hook) {
        ri_hook->rebuild_mapping();
    }
    if (poller) poller->rebuild();
}

}  // namespace velmora
