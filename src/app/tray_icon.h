#pragma once

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

class QAction;
class QIcon;
class QMenu;

namespace velmora {

class Overlay;

// The notification-area icon and its menu. While it is in use, and for a
// moment after, the view window keeps its visibility: the foreground change
// the tray itself causes must not hide or show it.
class TrayIcon : public QObject {
    Q_OBJECT
  public:
    // Runs `work` after `delay_ms`; single-shot timers by default, a recorder in tests.
    using Scheduler = std::function<void(int delay_ms, std::function<void()> work)>;

    static constexpr int ACTION_GUARD_MS = 1000;
    static constexpr int MENU_GUARD_MS = 1200;
    static constexpr int RELEASE_DELAY_MS = 700;
    static constexpr int VIEW_ACTION_DELAY_MS = 120;
    static constexpr int QUIT_DELAY_MS = 80;

    // Fills the tray icon and its menu; `show()` puts it in the tray. The
    // view window gets a reference to the icon. Start-up keeps one for the
    // life of the event loop.
    TrayIcon(Overlay* overlay, const QIcon& icon, QObject* parent = nullptr);
    ~TrayIcon() override;

    void show();

    QSystemTrayIcon* tray = nullptr;
    QMenu* menu = nullptr;
    QAction* act_toggle_view = nullptr;
    QAction* act_settings = nullptr;
    QAction* act_quit = nullptr;

    Scheduler schedule;
    // Ends the program; QCoreApplication::quit by default.
    std::function<void()> quit;

    void on_menu_about_to_show();
    void on_menu_about_to_hide();
    void on_activated(QSystemTrayIcon::ActivationReason reason);

  private:
    void run_menu_action(int delay_ms, std::function<void()> work);
    void push_guard(int ms);

    QPointer<Overlay> overlay_;
    std::unique_ptr<QMenu> menu_owner_;
};

}  // namespace velmora
