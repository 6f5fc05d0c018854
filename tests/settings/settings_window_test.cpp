/*
 * Exercises the frame of the settings window: its fixed look, how it remembers its place, what
 * minimising does to the view window, and that closing it ends the program. Each test stores its
 * keys, starts an OverlayFixture and takes the window from the overlay. Several steps finish later
 * in the event loop, so the tests wait on the window's own flags before they go on. A position is
 * saved only once the window has been shown and its restore move is over.
 */
#include "../overlay/overlay_test_fixture.h"

#include "support/fake_desktop.h"
#include "support/stored_config.h"

#include <QCloseEvent>
#include <QTabWidget>
#include <QPushButton>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

class SettingsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void frame_layout();
    void position_memory();
    void minimise_hides_views_and_restore_reshows();
    void restore_keeps_unwanted_view_hidden();
    void closing_saves_position();
    void closing_ends_the_program();
};

void SettingsWindowTest::closing_ends_the_program() {
    OverlayFixture f;
    f.start();
    SettingsWindow* w = settings_window_of(*f.overlay);
    w->show();
    // Queued so that the close happens inside exec(); a quit requested before the loop runs would
    // have no effect on it.
    QTimer::singleShot(0, w, [w] { w->close(); });
    // The odd exit code separates this emergency exit from a proper quit, which returns 0.
    QTimer::singleShot(3000, [] { QCoreApplication::exit(7); });  // only if closing did not quit
    QCOMPARE(QCoreApplication::exec(), 0);
}

void SettingsWindowTest::frame_layout() {
    OverlayFixture f;
    f.start();
    SettingsWindow* w = settings_window_of(*f.overlay);
    QCOMPARE(w->windowTitle(), QStringLiteral("Velmora  v2.2.0"));
    QCOMPARE(w->size(), QSize(640, 630));
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    const QStringList titles = {"메인", "클릭 타이머", "단축키 타이머", "상태창", "도구모음"};
    QCOMPARE(w->tabs->count(), 5);
    for (int i = 0; i < 5; ++i) QCOMPARE(w->tabs->tabText(i), titles[i]);
    QCOMPARE(w->btn_update->text(), QStringLiteral("업데이트"));
    QCOMPARE(w->btn_update->size(), QSize(80, 26));
}

void SettingsWindowTest::position_memory() {
    OverlayFixture f;
    set_stored("settings_pos", Json::array({123, 87}));
    f.start();
    SettingsWindow* w = settings_window_of(*f.overlay);
    w->move(10, 10);  // before the first show: not saved
    QCOMPARE(CFG["settings_pos"].dump(), std::string("[123,87]"));
    w->show();
    // The flag turns true some time after show(). Moving earlier would be taken for part of the
    // restore and not be saved.
    QTRY_VERIFY(w->_settings_pos_ready_to_save);
    QCOMPARE(w->pos(), QPoint(123, 87));
    QCOMPARE(CFG["settings_pos"].dump(), std::string("[123,87]"));  // the restore move itself is not saved
    w->move(200, 150);
    QCOMPARE(CFG["settings_pos"].dump(), std::string("[200,150]"));
    w->hide();
    w->move(300, 300);  // hidden: not saved
    QCOMPARE(CFG["settings_pos"].dump(), std::string("[200,150]"));
}

void SettingsWindowTest::minimise_hides_views_and_restore_reshows() {
    ScopedFakeDesktop desk;  // the game in front: the foreground rule wants the view
    desk->add_window(100, 10, "ragexe.exe", "Ragnarok");
    desk->set_foreground(100);
    OverlayFixture f;
    f.start();
    SettingsWindow* w = settings_window_of(*f.overlay);
    w->show();
    f.overlay->show();
    f.overlay->visibility().set_view_visible_by_fg(true);
    w->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(w->_min_restore_pending);
    QVERIFY(!f.overlay->isVisible());
    // Minimising also forgets the foreground rule's last answer: the optional is empty, not false.
    QVERIFY(!f.overlay->visibility().view_visible_by_fg().has_value());
    w->setWindowState(Qt::WindowNoState);
    w->show();
    QTRY_VERIFY(f.overlay->isVisible());
    QVERIFY(!w->_views_restore_pending);
}

void SettingsWindowTest::restore_keeps_unwanted_view_hidden() {
    OverlayFixture f;
    set_stored("overlay_view_visible", false);
    f.start();
    SettingsWindow* w = settings_window_of(*f.overlay);
    w->show();
    w->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(w->_min_restore_pending);
    w->setWindowState(Qt::WindowNoState);
    w->show();
    // A view that wrongly reappears would do so from the event loop, so the loop gets time to run
    // before the check.
    QTest::qWait(20);
    QVERIFY(!f.overlay->isVisible());
}

void SettingsWindowTest::closing_saves_position() {
    OverlayFixture f;
    f.start();
    SettingsWindow* w = settings_window_of(*f.overlay);
    w->show();
    QTRY_VERIFY(w->_settings_pos_ready_to_save);
    w->move(77, 66);
    // Wipes the position that the move has just saved, so the value below can only come from the
    // close event.
    set_stored("settings_pos", nullptr);
    // Sent directly, so the handler has finished when sendEvent() returns and its verdict can be
    // read from the event.
    QCloseEvent ev;
    QApplication::sendEvent(w, &ev);
    QVERIFY(ev.isAccepted());
    QCOMPARE(CFG["settings_pos"].dump(), std::string("[77,66]"));
    QVERIFY(!w->_status_view_owner_proxy);
}

QTEST_MAIN(SettingsWindowTest)
#include "settings_window_test.moc"
