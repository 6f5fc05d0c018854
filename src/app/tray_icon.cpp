/*
 * Puts the program in the system tray and turns clicks and menu choices into calls on the view
 * window. Menu choices run a little later through schedule, a left click at once. Around both, a
 * shared flag marks the tray as in use and the view window is given a guard time, so it can tell
 * tray activity from other input.
 */
#include "app/tray_icon.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>
#include <iostream>

#include "widgets/menu_style.h"
#include "base/clock.h"
#include "overlay/overlay.h"

namespace velmora {

namespace {

// A tray action that fails leaves the tray usable.
void run_guarded(const std::function<void()>& work) {
    // Nothing thrown by an action may pass into the Qt slot or timer that called it.
    try {
        work();
    } catch (const std::exception& e) {
        std::cerr << "velmora: tray action failed: " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "velmora: tray action failed" << std::endl;
    }
}

}  // namespace

TrayIcon::TrayIcon(Overlay* overlay, const QIcon& icon, QObject* parent)
    : QObject(parent), overlay_(overlay), menu_owner_(std::make_unique<QMenu>()) {
    // With this object as the timer's context, work still waiting is dropped when the tray icon is
    // destroyed.
    schedule = [this](int delay_ms, std::function<void()> work) {
        QTimer::singleShot(delay_ms, this, std::move(work));
    };
    quit = [] { QCoreApplication::quit(); };

    tray = new QSystemTrayIcon(icon, this);
    tray->setToolTip(QStringLiteral("Velmora"));

    menu = menu_owner_.get();
    menu->setStyleSheet(MENU_STYLE);
    act_toggle_view = menu->addAction(QStringLiteral("뷰창 켜기/끄기"));
    act_settings = menu->addAction(QStringLiteral("설정"));
    menu->addSeparator();
    act_quit = menu->addAction(QStringLiteral("프로그램 종료"));
    tray->setContextMenu(menu);

    connect(act_toggle_view, &QAction::triggered, this, [this] {
        run_menu_action(VIEW_ACTION_DELAY_MS, [this] {
            if (overlay_) overlay_->toggle_view();
        });
    });
    connect(act_settings, &QAction::triggered, this, [this] {
        run_menu_action(VIEW_ACTION_DELAY_MS, [this] {
            if (overlay_) overlay_->show_settings();
        });
    });
    connect(act_quit, &QAction::triggered, this,
            [this] { run_menu_action(QUIT_DELAY_MS, [this] { quit(); }); });
    connect(menu, &QMenu::aboutToShow, this, &TrayIcon::on_menu_about_to_show);
    connect(menu, &QMenu::aboutToHide, this, &TrayIcon::on_menu_about_to_hide);
    connect(tray, &QSystemTrayIcon::activated, this, &TrayIcon::on_activated);

    if (overlay_) overlay_->set_tray(tray);
}

TrayIcon::~TrayIcon() {
    // Another tray may have been registered since; only our own is taken back.
    if (overlay_ && overlay_->tray() == tray) overlay_->set_tray(nullptr);
    // The menu is a member and goes before the tray, which is a child object, so the tray must let
    // go of it first.
    if (tray) tray->setContextMenu(nullptr);
}

void TrayIcon::show() { tray->show(); }

void TrayIcon::push_guard(int ms) {
    // The guard is a point in wall-clock time: 500 ms asked for at 10000 gives 10500.
    if (overlay_) overlay_->set_tray_guard_until_ms(clock::wall_ms() + ms);
}

void TrayIcon::run_menu_action(int delay_ms, std::function<void()> work) {
    // The flag is raised here but not lowered; that is left to the menu's hide handler.
    TRAY_INTERACTING = true;
    push_guard(ACTION_GUARD_MS);
    schedule(delay_ms, [work = std::move(work)] { run_guarded(work); });
}

void TrayIcon::on_menu_about_to_show() {
    TRAY_INTERACTING = true;
    push_guard(MENU_GUARD_MS);
}

void TrayIcon::on_menu_about_to_hide() {
    push_guard(MENU_GUARD_MS);
    // Lowered after a delay, so the flag still stands while the menu closes.
    schedule(RELEASE_DELAY_MS, [] { TRAY_INTERACTING = false; });
}

void TrayIcon::on_activated(QSystemTrayIcon::ActivationReason reason) {
    // A right click is the context request: Qt shows the menu by itself.
    if (reason != QSystemTrayIcon::Trigger) return;
    TRAY_INTERACTING = true;
    push_guard(ACTION_GUARD_MS);
    // Guarded, so the release below is scheduled even when opening the settings throws.
    run_guarded([this] {
        if (overlay_) overlay_->show_settings();
    });
    schedule(RELEASE_DELAY_MS, [] { TRAY_INTERACTING = false; });
}

}  // namespace velmora
