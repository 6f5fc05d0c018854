#include "overlay/overlay.h"

#include "overlay/cards/view_menu.h"
#include "config/config_owner.h"
#include "cursor_overlay/cursor_highlight_overlay.h"
#include "overlay/cards/view_scale.h"
#include "overlay/cards/alt_move_filter.h"
#include "overlay/cards/card_painting.h"
#include "input/key_poller.h"
#include "input/raw_input_wheel_hook.h"
#include "platform/desktop.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

namespace velmora {

Overlay::Overlay() : QWidget(nullptr) {
    _create_cursor_highlight();
    setWindowTitle(QStringLiteral("Velmora 뷰창"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QWidget{background: transparent;}"));

    // Neither showing nor a click, a menu or a drag may take the focus from
    // the game: a focused view window would make the game lose the foreground
    // and every hotkey with it. The time dialogs a card opens take the
    // keyboard for themselves and give it back when they close.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating, true);

    // Start at one tile: the first placement then puts the top-left corner at
    // the stored position, and later growth happens around that centre.
    const int tile = vget(QStringLiteral("view_tile"), 74);
    resize(tile, tile);
    _placement = new OverlayPlacement(*this);
    _placement->restore_from_cfg();

    _visibility = new ForegroundVisibility(*this, *this);
    _cards = new CardBoard(*this, *_placement, *this);
    _auto_pause = new AutoPause(*this, this);
    _pause = new PauseControl(*this, *_cards, *_visibility, *_auto_pause, *this);

    const auto centre_before = _placement->center_ratio();
    _cards->rebuild_layout();
    const auto ratio = OverlayPlacement::stored_ratio();
    _placement->schedule_restore(ratio ? ratio : centre_before);

    if (config().model().view.overlay_view_visible && CardBoard::any_display_group_on())
        show();
    else
        hide();

    start_input_sources();

    _alt_move_filter = new _AltMoveFilter(this);
    qApp->installEventFilter(_alt_move_filter);

    _visibility->create_owner_window();

    connect(qApp, &QCoreApplication::aboutToQuit, this, &Overlay::shutdown_at_quit);
}

Overlay::~Overlay() {
    if (_alt_move_filter) qApp->removeEventFilter(_alt_move_filter);
    delete _visibility;  // with it the owner window
    _visibility = nullptr;
    delete cursor_highlight;
    delete _pause;  // with it the toast
    _pause = nullptr;
}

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

void Overlay::rebind_dynamic(const QString& old_key, const QString& new_key) {
    if (_cards->rebind_dynamic(old_key, new_key)) _pause->rebind_dynamic(old_key, new_key);
}

void Overlay::spawn_dynamic_slot(const QString& key_name) {
    if (_pause->is_chat_mode_active()) return;
    if (!_visibility->is_ragnarok_foreground_for_dynamic_hotkey()) return;
    _cards->spawn_dynamic(key_name);
}

bool Overlay::card_board_hotkey_allowed() {
    return !_pause->is_chat_mode_active() &&
           _visibility->is_ragnarok_foreground_for_dynamic_hotkey();
}

void Overlay::card_board_effects_tick() { _visibility->apply_view_visibility_by_foreground(); }

void Overlay::card_board_groups_changed(bool on) {
    if (!on) {
        hide();
        _visibility->set_view_visible_by_fg(false);
        return;
    }
    // A group ticked back on: the foreground rule decides at once, not at the
    // next change of the foreground window.
    _visibility->set_view_visible_by_fg(std::nullopt);
    _visibility->apply_view_visibility_by_foreground();
}

void Overlay::card_board_card_added() { _visibility->reapply_owner(); }

bool Overlay::auto_pause_game_in_front() {
    return _visibility->is_ragnarok_foreground_for_dynamic_hotkey();
}

StatusTab* Overlay::auto_pause_status_tab() const { return settings_status_tab(); }

void Overlay::auto_pause_apply(bool paused, const QString& toast, const QString& kind,
                               bool persistent) {
    _pause->set_global_pause(paused);
    _pause->show_mode_toast(toast, kind, persistent);
}

void Overlay::auto_pause_settings_changed() {
    if (SettingsPanel* panel = settings_panel()) panel->refresh_pause_controls();
}

namespace {
SettingsPanelFactory& settings_panel_factory() {
    static SettingsPanelFactory factory;
    return factory;
}
}  // namespace

void Overlay::set_settings_panel_factory(SettingsPanelFactory factory) {
    settings_panel_factory() = std::move(factory);
}

SettingsPanel* Overlay::ensure_settings_window() {
    if (!settings_panel() && settings_panel_factory()) {
        _settings_panel = settings_panel_factory()(*this);
        _settings_window = _settings_panel ? _settings_panel->panel_window() : nullptr;
    }
    return settings_panel();
}

void Overlay::show_settings() {
    SettingsPanel* panel = ensure_settings_window();
    if (!panel) return;
    QWidget* win = panel->panel_window();
    if (win->isMinimized())
        win->showNormal();
    else
        win->show();
    win->raise();
    win->activateWindow();
    if (platform::desktop().can_style_windows())
        platform::desktop().bring_to_front(static_cast<WindowId>(win->winId()));
    panel->restore_views_if_pending();
    panel->sync_view_checkbox();
}

void Overlay::paintEvent(QPaintEvent* event) {
    // Replace, don't blend: the window itself is fully transparent; the panel
    // and the cards paint everything visible.
    const QRegion region = uncovered_region(this, event->region());
    if (region.isEmpty()) return;
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : region) p.fillRect(r, Qt::transparent);
}

void Overlay::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    style_view_menu(&menu);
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
    _placement->remember(true);
    // A close through the window manager only hides the view: the program runs
    // on and can show it again, so the input sources stay until the quit.
    if (_visibility) _visibility->view_closed();
    event->accept();
}

void Overlay::shutdown_at_quit() {
    _close_cursor_highlight();
    if (ri_hook) ri_hook->stop();
    if (poller) poller->stop();
    _cards->stop_effects();
}

}  // namespace velmora
