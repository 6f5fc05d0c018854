#include "overlay_test_fixture.h"

#include "overlay/view_owner_proxy.h"
#include "support/fake_desktop.h"

#include <QMenu>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

namespace {
constexpr platform::WindowId GAME = 100, BROWSER = 200, OBS = 300, CLASSIC = 400, CHILD = 101;

void populate(FakeDesktop& d) {
    d.add_window(GAME, 10, "C:\\Games\\RAGEXE.EXE", "Ragnarok");
    d.add_window(CHILD, 10, "C:\\Games\\RAGEXE.EXE", "Edit", GAME);
    d.add_window(BROWSER, 20, "firefox.exe", "Navigator");
    d.add_window(OBS, 30, "obs64.exe", "Qt5QWindowIcon");
    d.add_window(CLASSIC, 40, "myclient.exe", "  RAGNAROK ");
}
}  // namespace

class OverlayForegroundTest : public QObject {
    Q_OBJECT
private slots:
    void visibility_rule_data();
    void visibility_rule();
    void applies_only_on_change_and_respects_guards();
    void hotkeys_need_the_game_itself();
    void process_name_cache_is_bounded();
    void game_process_names();
    void show_view_attaches_owner();
};

void OverlayForegroundTest::visibility_rule_data() {
    QTest::addColumn<quint64>("front");
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("expected");
    QTest::newRow("view not wanted") << quint64(GAME) << false << false << false;
    QTest::newRow("nothing in front") << quint64(0) << true << false << false;
    QTest::newRow("game by image name") << quint64(GAME) << true << false << true;
    QTest::newRow("game's child window") << quint64(CHILD) << true << false << true;
    QTest::newRow("game by window class") << quint64(CLASSIC) << true << false << true;
    QTest::newRow("own window") << quint64(1) << true << false << true;
    QTest::newRow("capture program") << quint64(OBS) << true << false << true;
    QTest::newRow("browser") << quint64(BROWSER) << true << false << false;
    QTest::newRow("tray keeps current (hidden)") << quint64(GAME) << true << true << false;
}

void OverlayForegroundTest::visibility_rule() {
    QFETCH(quint64, front);
    QFETCH(bool, wanted);
    QFETCH(bool, tray);
    QFETCH(bool, expected);
    ScopedFakeDesktop desk;
    populate(*desk);
    OverlayFixture f;
    CFG["overlay_view_visible"] = wanted;
    f.start();
    f.overlay->hide();
    const platform::WindowId own = f.overlay->native_handle();
    desk->add_window(own, 1, "velmora", "");
    desk->set_foreground(front == 1 ? own : front);
    TRAY_INTERACTING = tray;
    const bool shown = f.overlay->_should_show_view_by_foreground();
    TRAY_INTERACTING = false;
    QCOMPARE(shown, expected);
}

void OverlayForegroundTest::applies_only_on_change_and_respects_guards() {
    ScopedFakeDesktop desk;
    populate(*desk);
    OverlayFixture f;
    f.start();
    Overlay& o = *f.overlay;
    desk->set_foreground(GAME);
    o._apply_view_visibility_by_foreground();
    QVERIFY(o.isVisible());
    o.hide();  // "뷰창 종료": stays hidden while the outcome does not change
    o._apply_view_visibility_by_foreground();
    QVERIFY(!o.isVisible());
    desk->set_foreground(BROWSER);
    o._apply_view_visibility_by_foreground();
    desk->set_foreground(GAME);
    o._apply_view_visibility_by_foreground();
    QVERIFY(o.isVisible());

    // Tray guard time: the rule is not applied.
    o._tray_guard_until_ms = f.clock->wall() + 500;
    desk->set_foreground(BROWSER);
    o._apply_view_visibility_by_foreground();
    QVERIFY(o.isVisible());
    f.clock->advance(600);
    o._apply_view_visibility_by_foreground();
    QVERIFY(!o.isVisible());

    // An open context menu anywhere keeps the visibility.
    desk->set_foreground(GAME);
    QMenu menu;
    menu.addAction("x");
    menu.popup(QPoint(10, 10));
    QTRY_VERIFY(QApplication::activePopupWidget() == &menu);
    o._apply_view_visibility_by_foreground();
    QVERIFY(!o.isVisible());
    menu.close();
    o._apply_view_visibility_by_foreground();
    QVERIFY(o.isVisible());
}

void OverlayForegroundTest::hotkeys_need_the_game_itself() {
    ScopedFakeDesktop desk;
    populate(*desk);
    OverlayFixture f;
    CFG["dynamic_buffs"] = Json{{"F1", hotkey_record("a", 30)}};
    f.start();
    for (platform::WindowId w : {OBS, BROWSER, platform::WindowId(0)}) {
        desk->set_foreground(w);
        f.overlay->spawn_dynamic_slot("F1");
        QVERIFY(f.overlay->dynamic_widgets.isEmpty());
    }
    const platform::WindowId own = f.overlay->native_handle();
    desk->add_window(own, 1, "velmora", "");
    desk->set_foreground(own);
    QVERIFY(f.overlay->_should_show_view_by_foreground());
    f.overlay->spawn_dynamic_slot("F1");
    QVERIFY(f.overlay->dynamic_widgets.isEmpty());
    desk->set_foreground(CHILD);
    f.overlay->spawn_dynamic_slot("F1");
    QVERIFY(f.overlay->dynamic_widgets.contains("F1"));
}

void OverlayForegroundTest::process_name_cache_is_bounded() {
    ScopedFakeDesktop desk;
    FakeClock clock;
    ForegroundTracker t;
    for (int i = 1; i <= 25; ++i) desk->add_window(1000 + i, 5000 + i, "p.exe", "");
    for (int i = 1; i <= 24; ++i) t._cached_process_image_name(1000 + i);
    QCOMPARE(t.cache_size(), 24);
    t._cached_process_image_name(1025);
    QCOMPARE(t.cache_size(), 13);
    QVERIFY(!t.cache_contains(1001) && !t.cache_contains(1012));
    QVERIFY(t.cache_contains(1013) && t.cache_contains(1025));
    // Entries expire after 500 ms: a changed process name is seen then.
    desk->set_process_image_name(5025, "ragexe.exe");
    QCOMPARE(t._cached_process_image_name(1025), QStringLiteral("p.exe"));
    clock.advance(501);
    QCOMPARE(t._cached_process_image_name(1025), QStringLiteral("ragexe.exe"));
}

void OverlayForegroundTest::game_process_names() {
    for (const char* yes : {"ragexe.exe", "RAGEXE.EXE", "ragexe", "ragexe.bin", "C:\\x\\Sakexe.exe", "/opt/LaTale.exe"})
        QVERIFY2(ForegroundTracker::_is_game_process_name(yes), yes);
    for (const char* no : {"", "ragexe.exe.bak", "notragexe.exe", "obs64.exe", ".ragexe"})
        QVERIFY2(!ForegroundTracker::_is_game_process_name(no), no);
}

void OverlayForegroundTest::show_view_attaches_owner() {
    ScopedFakeDesktop desk;
    OverlayFixture f;
    f.start();
    f.overlay->hide();
    f.overlay->show_view();
    QVERIFY(f.overlay->isVisible());
    QCOMPARE(desk->owners.value(f.overlay->native_handle()), f.overlay->_owner_proxy->hwnd());
}

QTEST_MAIN(OverlayForegroundTest)
#include "overlay_foreground_test.moc"
