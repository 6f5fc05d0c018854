/*
 * Builds the settings window and ties the program's other views and helpers to its life. The
 * constructor creates the pages and controllers first, lets the tab objects fill the pages, and
 * leaves starting the controllers to the event loop. Minimizing hides the overlay and the status
 * view; restoring brings them back through a queued check guarded by flags. Moves are saved only
 * after the stored position has been applied. Closing saves the position, shuts down the status
 * tab and controllers, frees the owner proxy and quits the application.
 */
#include "settings/settings_window.h"

#include "base/constants.h"
#include "config/config_owner.h"
#include "cursor_overlay/cursor_highlight_overlay.h"
#include "integration/hud_magnifier_controller.h"
#include "integration/own_window_cover.h"
#include "integration/ragexe_optimizer_controller.h"
#include "integration/status_tab.h"
#include "overlay/overlay.h"
#include "overlay/view_owner_proxy.h"
#include "platform/desktop.h"
#include "settings/dynamic_timer_tab.h"
#include "settings/fixed_timer_tab.h"
#include "settings/main_tab.h"
#include "settings/tools_tab.h"
#include "update/auto_updater.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace velmora {

QString SettingsWindow::window_title() { return QStringLiteral("Velmora  v") + APP_VERSION; }

// CustomizeWindowHint limits the title bar to the parts named here. There is no maximize button,
// in keeping with the fixed size set below.
SettingsWindow::SettingsWindow(Overlay* overlay_)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                           Qt::CustomizeWindowHint),
      overlay(overlay_) {
    setWindowTitle(window_title());
    setWindowIcon(QApplication::windowIcon());
    setFixedSize(640, 630);
    // The dark style sheet covers dialogs and main windows; this plain window
    // needs the same background of its own.
    setObjectName(QStringLiteral("SettingsWindow"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#SettingsWindow { background-color: #2b2b2b; color: #e8e8e8; }"));

    auto* root = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    root->addWidget(tabs);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // A sunken line draws with the palette's light and dark roles, not the text colour.
    QPalette pal = line->palette();
    pal.setColor(QPalette::Light, QColor("#3a3a3a"));
    pal.setColor(QPalette::Dark, QColor("#3a3a3a"));
    pal.setColor(QPalette::WindowText, QColor("#3a3a3a"));
    line->setPalette(pal);
    root->addWidget(line);

    build_corner_button();

    tab_general = new QWidget(this);
    tab_fixed = new QWidget(this);
    tab_dynamic = new QWidget(this);
    tab_status = new StatusTab(this);
    tab_tools = new QWidget(this);

    optimizer_controller = new RagexeOptimizerController(this);
    magnifier_controller = new HudMagnifierController(this);
    connect(optimizer_controller, &RagexeOptimizerController::stateChanged, this, &SettingsWindow::refresh_tools_tab);
    connect(magnifier_controller, &HudMagnifierController::stateChanged, this, &SettingsWindow::refresh_tools_tab);

    own_window_cover = std::make_unique<OwnWindowCover>(platform::desktop());
    // The highlight layer is registered with a callback, so its drawn area is read when needed and
    // not frozen at construction.
    if (CursorHighlightOverlay* layer = overlay ? overlay->cursor_highlight : nullptr)
        own_window_cover->set_partly_drawn(layer, [layer] { return layer->drawn_screen_area(); });
    own_window_cover->set_helper_processes([this]() -> QList<quint32> {
        const QProcess* magnifier = magnifier_controller ? magnifier_controller->child() : nullptr;
        // A magnifier that is still starting or has ended gives an empty list, so no stale process
        // id is reported.
        if (!magnifier || magnifier->state() != QProcess::Running) return {};
        return {quint32(magnifier->processId())};
    });
    // The lambda holds a plain pointer to the cover, which this window owns. Members are destroyed
    // before child widgets, so the destructor has to take the callback back from the tab.
    tab_status->set_own_window_over(
        [cover = own_window_cover.get()](const QRect& area) { return cover->covers(area); });

    // Created without a parent, so it must be deleted by hand: in closeEvent, or in the destructor
    // if no close came first.
    _status_view_owner_proxy = new _ViewOwnerProxy();
    // The provider looks the proxy up at each call and yields 0 once closeEvent has deleted it.
    // The status tab, by contrast, gets the handle's value just once.
    optimizer_controller->set_view_owner_hwnd_provider(
        [this] { return _status_view_owner_proxy ? quint64(_status_view_owner_proxy->hwnd()) : quint64(0); });
    tab_status->set_external_owner_hwnd(_status_view_owner_proxy->hwnd());
    tab_status->set_chat_mode_enabled(config().model().hotkeys.chat_mode_enabled);

    tabs->addTab(tab_general, QStringLiteral("메인"));
    tabs->addTab(tab_fixed, QStringLiteral("클릭 타이머"));
    tabs->addTab(tab_dynamic, QStringLiteral("단축키 타이머"));
    tabs->addTab(tab_status, QStringLiteral("상태창"));
    tabs->addTab(tab_tools, QStringLiteral("도구모음"));

    main_tab = new MainTab(this, overlay);
    main_tab->build(tab_general);
    fixed_tab = new FixedTimerTab(this, overlay);
    fixed_tab->build_fixed(tab_fixed);
    dynamic_tab = new DynamicTimerTab(this, overlay);
    dynamic_tab->build_dynamic(tab_dynamic);
    tools_tab = new ToolsTab(this, overlay, optimizer_controller, magnifier_controller);
    tools_tab->build_tools(tab_tools);
    refresh_tools_tab();
    // Queued so that the start happens after the constructor has returned. With `this` as context,
    // the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // A switched-on optimizer recovers by itself as it starts.
        if (config().model().tools.optimizer_start_enabled) {
            optimizer_controller->start();
        } else {
            optimizer_controller->recover_leftovers();
        }
        refresh_tools_tab();
    });
    QTimer::singleShot(0, this, [this] {
        // Unlike the optimizer, a switched-off magnifier needs no recovery step; only the page is
        // refreshed.
        if (config().model().tools.magnifier_start_enabled) magnifier_controller->start();
        refresh_tools_tab();
    });
}

void SettingsWindow::refresh_tools_tab() {
    if (tools_tab) tools_tab->refresh_tools_tab();
}

SettingsWindow::~SettingsWindow() {
    // The tab outlives the cover test it was given.
    if (tab_status) tab_status->set_own_window_over({});
    // After a normal close the pointer is already null and this does nothing.
    delete _status_view_owner_proxy;
}

void SettingsWindow::build_corner_button() {
    auto* corner = new QWidget(tabs);
    auto* layout = new QHBoxLayout(corner);
    layout->setContentsMargins(0, 0, 10, 0);
    layout->setSpacing(4);
    btn_update = new QPushButton(QStringLiteral("업데이트"), corner);
    btn_update->setFixedSize(80, 26);
    btn_update->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    btn_update->setStyleSheet(QStringLiteral(
        "QPushButton { font-size: 11px; color: #f2f2f2; background-color: #444444;"
        " border: 1px solid #555555; padding: 0px 8px 1px 8px; }"
        "QPushButton:hover { background-color: #505050; }"
        "QPushButton:pressed { background-color: #3a3a3a; }"));
    layout->addWidget(btn_update);
    tabs->setCornerWidget(corner, Qt::TopRightCorner);
    connect(btn_update, &QPushButton::clicked, this, &SettingsWindow::on_update_clicked);
}

void SettingsWindow::on_update_clicked() {
    if (!QCoreApplication::instance()) return;
    // Each click creates a new updater, which is freed through deleteLater once it reports
    // finished.
    auto* updater = new AutoUpdater(QCoreApplication::instance(), this);
    connect(updater, &AutoUpdater::finished, updater, &QObject::deleteLater);
    updater->check_and_run(this, true);
}

void SettingsWindow::refresh_hotkeys_ui() {
    if (main_tab) main_tab->refresh_hotkeys_ui();
}

void SettingsWindow::sync_overlay_view_checkbox() {
    if (main_tab) main_tab->sync_overlay_view_checkbox();
}

void SettingsWindow::showEvent(QShowEvent* event) {
    setWindowTitle(window_title());
    QWidget::showEvent(event);
    // A show event can arrive many times; the flag lets the position be restored and the native
    // window be watched just once.
    if (!_settings_pos_restore_done) {
        _settings_pos_restore_done = true;
        // Queued to run after the show is done. Until then _settings_pos_ready_to_save has not
        // been set here, so moves caused by the first show do not overwrite the stored position.
        QTimer::singleShot(0, this, &SettingsWindow::restore_settings_pos);
        // A window destroyed from outside gets no close from the toolkit; it
        // ends the program all the same.
        const auto id = static_cast<platform::WindowId>(winId());
        // The guard is null if the window object is gone by then. The id comparison ignores the
        // loss of an older native handle after the toolkit has made a new one; internalWinId() is
        // used because winId() would create a handle.
        platform::desktop().watch_destroyed(id, [guard = QPointer<SettingsWindow>(this), id] {
            if (guard && guard->internalWinId() == id) guard->close();
        });
    }
}

void SettingsWindow::restore_settings_pos() {
    // move() can deliver moveEvent before it returns; the flag keeps that event from saving the
    // position just read.
    _restore_settings_pos_in_progress = true;
    // With no stored position the window stays where the system placed it.
    if (const auto pos = config().model().placement.settings_pos) move((*pos)[0], (*pos)[1]);
    _restore_settings_pos_in_progress = false;
    _settings_pos_ready_to_save = true;
}

void SettingsWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (_settings_pos_ready_to_save && !_restore_settings_pos_in_progress) save_settings_pos();
}

void SettingsWindow::save_settings_pos() {
    // A minimized window can report coordinates far off screen, which would be restored at the
    // next start.
    if (!isVisible() || isMinimized() || !_settings_pos_ready_to_save) return;
    config().set_settings_pos(x(), y());
}

void SettingsWindow::hide_owned_views() {
    // Remembers that this window hid the views, so changeEvent restores them only after such a
    // minimize.
    _min_restore_pending = true;
    if (overlay) {
        overlay->hide();
        overlay->reset_view_visible_by_fg();
    }
    if (tab_status) tab_status->hide_view_for_minimize();
}

void SettingsWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    auto* e = static_cast<QWindowStateChangeEvent*>(event);
    // State changes also arrive for reasons other than minimizing. Comparing the old state with
    // the new one picks out just the two crossings.
    const bool was_min = e->oldState() & Qt::WindowMinimized;
    if (isMinimized() && !was_min) {
        hide_owned_views();
    } else if (!isMinimized() && was_min && _min_restore_pending) {
        _min_restore_pending = false;
        // Queued so that the restore finishes first; queued_restore_check then looks at the state
        // again, because the window may have been minimized or hidden meanwhile.
        QTimer::singleShot(0, this, &SettingsWindow::queued_restore_check);
    }
}

void SettingsWindow::queued_restore_check() {
    if (isMinimized() || !isVisible()) return;
    _views_restore_pending = true;
    restore_views_if_pending();
}

void SettingsWindow::restore_views_if_pending() {
    if (!_views_restore_pending) return;
    // Cleared before the views are shown, so a nested call finds nothing left to do.
    _views_restore_pending = false;
    // The stored setting decides, not the fact that the overlay was hidden: a view the user had
    // switched off stays off after a restore.
    if (overlay && config().model().view.overlay_view_visible) {
        overlay->hide();
        overlay->show_view();
    }
    if (tab_status) tab_status->restore_view_after_minimize();
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
    // Comes first, while the window is still visible: save_settings_pos ignores a hidden one.
    save_settings_pos();
    if (tab_status) tab_status->shutdown();
    if (optimizer_controller) optimizer_controller->shutdown();
    if (magnifier_controller) magnifier_controller->shutdown();
    // Freed after the status tab and optimizer have shut down, as both were given its handle.
    // Setting the pointer to null makes the provider return 0 and keeps the destructor from
    // deleting it twice.
    if (_status_view_owner_proxy) {
        _status_view_owner_proxy->close();
        delete _status_view_owner_proxy;
        _status_view_owner_proxy = nullptr;
    }
    // Closing this window ends the whole program; the base handler is reached only when there is
    // no application object.
    if (QCoreApplication::instance()) {
        event->accept();
        QCoreApplication::quit();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace velmora
