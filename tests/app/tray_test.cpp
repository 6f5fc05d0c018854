#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include "config/config.h"
#include "widgets/menu_style.h"
#include "app/tray_icon.h"
#include "overlay/overlay_test_fixture.h"
#include "support/fake_desktop.h"

using namespace velmora;
using namespace velmora::testing;

namespace {

// Records the tray's delayed work so a test runs it when it chooses.
struct Scheduled {
    QList<QPair<int, std::function<void()>>> tasks;
    TrayIcon::Scheduler scheduler() {
        return [this](int ms, std::function<void()> work) { tasks.append({ms, std::move(work)}); };
    }
    QList<int> delays() const {
        QList<int> d;
        for (const auto& t : tasks) d << t.first;
        return d;
    }
    void run_all() {
        const auto pending = tasks;
        tasks.clear();
        for (const auto& t : pending) t.second();
    }
};

Json saved_cfg() {
    wait_for_cfg_writes();
    QFile f(paths().CFG_PATH);
    if (!f.open(QIODevice::ReadOnly)) return Json();
    return Json::parse(f.readAll().toStdString(), nullptr, false);
}

}  // namespace

class TrayTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { TRAY_INTERACTING = false; }
    void menu_and_icon();
    void menu_actions_run_after_their_delay();
    void menu_open_and_close_hold_the_guard();
    void left_click_shows_settings_at_once();
    void guard_keeps_view_visibility();
    void quit_closes_a_visible_view_which_saves();
    void quit_with_hidden_view_leaves_the_last_save();
};

void TrayTest::menu_and_icon() {
    OverlayFixture f;
    f.start();
    TrayIcon tray(f.overlay.get(), QIcon());
    QCOMPARE(f.overlay->tray(), tray.tray);
    QCOMPARE(tray.tray->toolTip(), QStringLiteral("Velmora"));
    QCOMPARE(tray.tray->contextMenu(), tray.menu);
    QCOMPARE(tray.menu->styleSheet(), MENU_STYLE);
    QStringList items;
    for (QAction* a : tray.menu->actions()) items << (a->isSeparator() ? "-" : a->text());
    QCOMPARE(items, (QStringList{"뷰창 켜기/끄기", "설정", "-", "프로그램 종료"}));
}

void TrayTest::menu_actions_run_after_their_delay() {
    OverlayFixture f;
    f.start();
    f.overlay->show();
    TrayIcon tray(f.overlay.get(), QIcon());
    Scheduled s;
    tray.schedule = s.scheduler();
    int quits = 0;
    tray.quit = [&] { ++quits; };

    tray.act_toggle_view->trigger();
    QVERIFY(TRAY_INTERACTING);
    QCOMPARE(f.overlay->visibility().tray_guard_until_ms(), f.clock->wall() + 1000);
    QCOMPARE(s.delays(), QList<int>{120});
    QVERIFY(f.overlay->isVisible());  // nothing yet: the work waits for the menu to close
    s.run_all();
    QVERIFY(!f.overlay->isVisible());

    tray.act_settings->trigger();
    QCOMPARE(s.delays(), QList<int>{120});
    s.run_all();
    QVERIFY(settings_window_of(*f.overlay) && settings_window_of(*f.overlay)->isVisible());

    f.clock->advance(5000);
    tray.act_quit->trigger();
    QCOMPARE(f.overlay->visibility().tray_guard_until_ms(), f.clock->wall() + 1000);
    QCOMPARE(s.delays(), QList<int>{80});
    QCOMPARE(quits, 0);
    s.run_all();
    QCOMPARE(quits, 1);

    // A failing action leaves the tray usable.
    tray.quit = [] { throw std::runtime_error("boom"); };
    tray.act_quit->trigger();
    s.run_all();
    tray.act_toggle_view->trigger();
    s.run_all();
    QVERIFY(f.overlay->isVisible());
}

void TrayTest::menu_open_and_close_hold_the_guard() {
    OverlayFixture f;
    f.start();
    TrayIcon tray(f.overlay.get(), QIcon());
    Scheduled s;
    tray.schedule = s.scheduler();

    emit tray.menu->aboutToShow();
    QVERIFY(TRAY_INTERACTING);
    QCOMPARE(f.overlay->visibility().tray_guard_until_ms(), f.clock->wall() + 1200);
    QVERIFY(s.tasks.isEmpty());

    f.clock->advance(3000);
    emit tray.menu->aboutToHide();
    QCOMPARE(f.overlay->visibility().tray_guard_until_ms(), f.clock->wall() + 1200);
    QVERIFY(TRAY_INTERACTING);
    QCOMPARE(s.delays(), QList<int>{700});
    s.run_all();
    QVERIFY(!TRAY_INTERACTING);
}

void TrayTest::left_click_shows_settings_at_once() {
    OverlayFixture f;
    f.start();
    TrayIcon tray(f.overlay.get(), QIcon());
    Scheduled s;
    tray.schedule = s.scheduler();

    // Right and double clicks do nothing here.
    emit tray.tray->activated(QSystemTrayIcon::Context);
    emit tray.tray->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(!TRAY_INTERACTING);
    QVERIFY(!settings_window_of(*f.overlay)->isVisible());
    QVERIFY(s.tasks.isEmpty());

    settings_window_of(*f.overlay)->showMinimized();
    emit tray.tray->activated(QSystemTrayIcon::Trigger);
    QVERIFY(TRAY_INTERACTING);
    QCOMPARE(f.overlay->visibility().tray_guard_until_ms(), f.clock->wall() + 1000);
    QVERIFY(settings_window_of(*f.overlay)->isVisible());
    QVERIFY(!settings_window_of(*f.overlay)->isMinimized());
    QCOMPARE(s.delays(), QList<int>{700});
    s.run_all();
    QVERIFY(!TRAY_INTERACTING);
}

// Nothing is in front on this desktop, so without the guard the view hides.
void TrayTest::guard_keeps_view_visibility() {
    OverlayFixture f;
    f.start();
    TrayIcon tray(f.overlay.get(), QIcon());
    Scheduled s;
    tray.schedule = s.scheduler();
    f.overlay->show();

    emit tray.menu->aboutToShow();
    f.overlay->reset_view_visible_by_fg();
    f.overlay->apply_view_visibility_by_foreground();
    QVERIFY(f.overlay->isVisible());

    emit tray.menu->aboutToHide();
    s.run_all();  // the tray is free again, but the guard still holds
    QVERIFY(!TRAY_INTERACTING);
    f.clock->advance(1100);
    f.overlay->apply_view_visibility_by_foreground();
    QVERIFY(f.overlay->isVisible());

    f.clock->advance(200);  // past the guard: the rule applies again
    f.overlay->apply_view_visibility_by_foreground();
    QVERIFY(!f.overlay->isVisible());
}

void TrayTest::quit_closes_a_visible_view_which_saves() {
    // The game in front keeps the view shown whenever the visibility rule
    // runs before the quit (a loaded machine).
    ScopedFakeDesktop desk;
    desk->add_window(0x500, 50, "ragexe.exe", "Ragnarok");
    desk->set_foreground(0x500);
    OverlayFixture f;
    f.start();
    TrayIcon tray(f.overlay.get(), QIcon());  // real timers and the real quit
    f.overlay->show();
    QCoreApplication::processEvents();
    f.overlay->apply_view_visibility_by_foreground();
    QVERIFY(f.overlay->isVisible());
    const Json where = Json::array({f.overlay->x(), f.overlay->y()});
    CFG["pos"] = Json::array({1, 1});
    save_cfg(CFG);
    CFG["view_scale"] = 125;  // an unsaved change the close handler's save must write

    QTimer::singleShot(0, tray.act_quit, &QAction::trigger);
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });  // a hang fails, not blocks
    QCOMPARE(QCoreApplication::exec(), 0);

    const Json file = saved_cfg();
    QCOMPARE(file["view_scale"].get<int>(), 125);
    QCOMPARE(file["pos"], where);
}

void TrayTest::quit_with_hidden_view_leaves_the_last_save() {
    OverlayFixture f;
    f.start();
    TrayIcon tray(f.overlay.get(), QIcon());
    f.overlay->hide();
    save_cfg(CFG);
    CFG["view_scale"] = 150;

    QTimer::singleShot(0, tray.act_quit, &QAction::trigger);
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(saved_cfg()["view_scale"].get<int>(), 100);
}

QTEST_MAIN(TrayTest)
#include "tray_test.moc"
