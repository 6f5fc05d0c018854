#include "overlay_test_fixture.h"

#include "overlay/view_owner_proxy.h"
#include "support/fake_desktop.h"
#include "support/stored_config.h"

#include "input/key_capture_dialog.h"
#include "settings/main_tab.h"
#include "widgets/minute_second_dialog.h"
#include "widgets/time_edit_dialog.h"

#include <QCheckBox>
#include <QMenu>
#include <QMessageBox>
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
    void a_closed_view_stays_closed_until_the_outcome_changes_data();
    void a_closed_view_stays_closed_until_the_outcome_changes();
    void process_name_cache_is_bounded();
    void a_failed_name_lookup_is_asked_again();
    void game_process_names();
    void show_view_attaches_owner();
    void display_groups_and_foreground_decide_together();
    void every_window_of_the_program_counts_as_own_data();
    void every_window_of_the_program_counts_as_own();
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
    set_stored("overlay_view_visible", wanted);
    f.start();
    f.overlay->hide();
    const platform::WindowId own = f.overlay->visibility().native_handle();
    desk->add_window(own, 1, "velmora", "");
    desk->set_foreground(front == 1 ? own : front);
    TRAY_INTERACTING = tray;
    const bool shown = f.overlay->visibility().should_show_view_by_foreground();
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
    o.apply_view_visibility_by_foreground();
    QVERIFY(o.isVisible());
    o.hide();  // "뷰창 종료": stays hidden while the outcome does not change
    o.apply_view_visibility_by_foreground();
    QVERIFY(!o.isVisible());
    desk->set_foreground(BROWSER);
    o.apply_view_visibility_by_foreground();
    desk->set_foreground(GAME);
    o.apply_view_visibility_by_foreground();
    QVERIFY(o.isVisible());

    // Tray guard time: the rule is not applied.
    o.set_tray_guard_until_ms(f.clock->wall() + 500);
    desk->set_foreground(BROWSER);
    o.apply_view_visibility_by_foreground();
    QVERIFY(o.isVisible());
    f.clock->advance(600);
    o.apply_view_visibility_by_foreground();
    QVERIFY(!o.isVisible());

    // An open context menu anywhere keeps the visibility.
    desk->set_foreground(GAME);
    QMenu menu;
    menu.addAction("x");
    menu.popup(QPoint(10, 10));
    QTRY_VERIFY(QApplication::activePopupWidget() == &menu);
    o.apply_view_visibility_by_foreground();
    QVERIFY(!o.isVisible());
    menu.close();
    o.apply_view_visibility_by_foreground();
    QVERIFY(o.isVisible());
}

// The player closes the view through the window manager (a close event):
// no tick and no pending decision of an earlier show may bring it back while
// the game stays in front; losing and regaining the game shows it again.
void OverlayForegroundTest::a_closed_view_stays_closed_until_the_outcome_changes_data() {
    QTest::addColumn<QString>("before_close");
    // The last tick saw a focus change pass through "nothing in front" and
    // hid the view; the close arrives before the tick that sees the game again.
    QTest::newRow("after a missed outcome") << "nothing in front";
    // Shown a moment ago: its 50 ms decision is still due at the close.
    QTest::newRow("right after a show") << "shown";
}

void OverlayForegroundTest::a_closed_view_stays_closed_until_the_outcome_changes() {
    QFETCH(QString, before_close);
    ScopedFakeDesktop desk;
    populate(*desk);
    OverlayFixture f;
    f.start();
    Overlay& o = *f.overlay;
    desk->set_foreground(GAME);
    o.apply_view_visibility_by_foreground();
    QVERIFY(o.isVisible());
    if (before_close == "nothing in front") {
        desk->set_foreground(0);
        o.apply_view_visibility_by_foreground();
        desk->set_foreground(GAME);
    } else {
        o.hide();
        o.show_view();
        QVERIFY(o.isVisible());
    }

    QVERIFY(o.close());
    QVERIFY(!o.isVisible());
    o.visibility().decide_after_show();
    o.apply_view_visibility_by_foreground();
    QVERIFY(!o.isVisible());

    desk->set_foreground(BROWSER);
    o.apply_view_visibility_by_foreground();
    desk->set_foreground(GAME);
    o.apply_view_visibility_by_foreground();
    QVERIFY(o.isVisible());
}

void OverlayForegroundTest::hotkeys_need_the_game_itself() {
    ScopedFakeDesktop desk;
    populate(*desk);
    OverlayFixture f;
    set_stored("dynamic_buffs", Json{{"F1", hotkey_record("a", 30)}});
    f.start();
    for (platform::WindowId w : {OBS, BROWSER, platform::WindowId(0)}) {
        desk->set_foreground(w);
        f.overlay->spawn_dynamic_slot("F1");
        QVERIFY(f.overlay->cards().dynamic_keys().isEmpty());
    }
    const platform::WindowId own = f.overlay->visibility().native_handle();
    desk->add_window(own, 1, "velmora", "");
    desk->set_foreground(own);
    QVERIFY(f.overlay->visibility().should_show_view_by_foreground());
    f.overlay->spawn_dynamic_slot("F1");
    QVERIFY(f.overlay->cards().dynamic_keys().isEmpty());
    desk->set_foreground(CHILD);
    f.overlay->spawn_dynamic_slot("F1");
    QVERIFY(f.overlay->cards().has_dynamic("F1"));
}

void OverlayForegroundTest::process_name_cache_is_bounded() {
    ScopedFakeDesktop desk;
    FakeClock clock;
    ForegroundTracker t;
    for (int i = 1; i <= 25; ++i) desk->add_window(1000 + i, 5000 + i, "p.exe", "");
    for (int i = 1; i <= 24; ++i) t.cached_process_image_name(1000 + i);
    QCOMPARE(t.cache_size(), 24);
    t.cached_process_image_name(1025);
    QCOMPARE(t.cache_size(), 13);
    QVERIFY(!t.cache_contains(1001) && !t.cache_contains(1012));
    QVERIFY(t.cache_contains(1013) && t.cache_contains(1025));
    // Kept for 500 ms while the window's process is the same: asked twice a
    // second per foreground window, not at every tick; a reused handle is
    // asked at once.
    const int asked = desk->image_name_queries;
    for (int i = 0; i < 9; ++i) {
        clock.advance(50);
        QCOMPARE(t.cached_process_image_name(1025), QStringLiteral("p.exe"));
    }
    QCOMPARE(desk->image_name_queries, asked);
    clock.advance(50);
    QCOMPARE(t.cached_process_image_name(1025), QStringLiteral("p.exe"));
    QCOMPARE(desk->image_name_queries, asked + 1);
    desk->add_window(1025, 6025, "ragexe.exe", "");
    QCOMPARE(t.cached_process_image_name(1025), QStringLiteral("ragexe.exe"));
    QCOMPARE(desk->image_name_queries, asked + 2);
}

// A game window whose process name could not be read once is recognised as
// soon as it can be, without the window being closed.
void OverlayForegroundTest::a_failed_name_lookup_is_asked_again() {
    ScopedFakeDesktop desk;
    FakeClock clock;
    ForegroundTracker t;
    desk->add_window(0x300, 31, "", "");
    desk->set_foreground(0x300);
    QVERIFY(!t.is_ragnarok_foreground(0x300));
    QVERIFY(!t.cache_contains(0x300));
    desk->add_window(0x300, 31, "ragexe.exe", "");
    QVERIFY(t.is_ragnarok_foreground(0x300));
    QVERIFY(t.is_ragnarok_foreground_for_dynamic_hotkey());
    // The answer then holds with its name; a new process in the same window is asked again.
    desk->add_window(0x300, 32, "notepad.exe", "");
    QVERIFY(!t.is_ragnarok_foreground(0x300));
}

void OverlayForegroundTest::game_process_names() {
    for (const char* yes : {"ragexe.exe", "RAGEXE.EXE", "ragexe", "ragexe.bin", "C:\\x\\Sakexe.exe", "/opt/LaTale.exe"})
        QVERIFY2(ForegroundTracker::is_game_process_name(yes), yes);
    for (const char* no : {"", "ragexe.exe.bak", "notragexe.exe", "obs64.exe", ".ragexe"})
        QVERIFY2(!ForegroundTracker::is_game_process_name(no), no);
}

void OverlayForegroundTest::show_view_attaches_owner() {
    ScopedFakeDesktop desk;
    OverlayFixture f;
    f.start();
    f.overlay->hide();
    f.overlay->show_view();
    QVERIFY(f.overlay->isVisible());
    QCOMPARE(desk->owners.value(f.overlay->visibility().native_handle()), f.overlay->visibility().owner_hwnd());
}

// The view shows exactly when the foreground rule wants it and at least one
// display group is on, and follows a ticked box at once.
void OverlayForegroundTest::display_groups_and_foreground_decide_together() {
    ScopedFakeDesktop desk;
    populate(*desk);
    OverlayFixture f;
    set_stored("fixed_buffs", Json::array({click_record("npc1", "NPC 버프", 600)}));
    f.start();
    Overlay& o = *f.overlay;
    MainTab* tab = settings_window_of(o)->main_tab;
    QCheckBox* boxes[] = {tab->chk_show_stopwatch, tab->chk_show_fixed, tab->chk_show_dynamic};
    desk->set_foreground(GAME);
    o.apply_view_visibility_by_foreground();
    QVERIFY(o.isVisible());

    for (QCheckBox* b : boxes) b->setChecked(false);
    QVERIFY(!o.isVisible());
    // A foreground round trip must not bring back an empty window.
    desk->set_foreground(BROWSER);
    o.apply_view_visibility_by_foreground();
    desk->set_foreground(GAME);
    o.apply_view_visibility_by_foreground();
    QVERIFY(!o.isVisible());
    QVERIFY(!o.visibility().should_show_view_by_foreground());

    // One group back on with the game in front: the window returns at once,
    // holding that group only.
    tab->chk_show_fixed->setChecked(true);
    QVERIFY(o.isVisible());
    QCoreApplication::processEvents();
    const QList<QWidget*> cards = o.cards().cards_in_layout_order();
    QCOMPARE(cards.size(), 1);
    QCOMPARE(cards[0], static_cast<QWidget*>(o.cards().fixed_card("npc1")));
    QVERIFY(!o.cards().stopwatch()->isVisible());

    // With another program in front a ticked box shows nothing.
    for (QCheckBox* b : boxes) b->setChecked(false);
    desk->set_foreground(BROWSER);
    o.apply_view_visibility_by_foreground();
    tab->chk_show_stopwatch->setChecked(true);
    QVERIFY(!o.isVisible());
    desk->set_foreground(GAME);
    o.apply_view_visibility_by_foreground();
    QVERIFY(o.isVisible());
    QVERIFY(o.cards().stopwatch()->isVisible());
}

void OverlayForegroundTest::every_window_of_the_program_counts_as_own_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("시간 변경") << "time";
    QTest::newRow("남은 시간 변경") << "minute_second";
    QTest::newRow("message box") << "message";
    QTest::newRow("key capture") << "key";
}

// A dialog of the program in front keeps the view window (and the card being
// edited) on screen; a browser in front still hides it.
void OverlayForegroundTest::every_window_of_the_program_counts_as_own() {
    QFETCH(QString, kind);
    ScopedFakeDesktop desk;
    populate(*desk);
    OverlayFixture f;
    f.start();
    std::unique_ptr<QWidget> dialog;
    if (kind == "time")
        dialog = std::make_unique<TimeEditDialog>(f.overlay->cards().stopwatch(), QStringLiteral("시간 변경"), "0:00:10");
    else if (kind == "minute_second")
        dialog = std::make_unique<MinuteSecondDialog>(nullptr, QStringLiteral("남은 시간 변경"), "1:00");
    else if (kind == "message")
        dialog = std::make_unique<QMessageBox>(QMessageBox::Warning, "예약 키", "안내");
    else
        dialog = std::make_unique<KeyCaptureDialog>(nullptr, "F1");
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const platform::WindowId id = static_cast<platform::WindowId>(dialog->winId());
    desk->add_window(id, 1, "velmora", "");
    desk->set_foreground(GAME);
    f.overlay->apply_view_visibility_by_foreground();
    QVERIFY(f.overlay->isVisible());
    desk->set_foreground(id);
    QVERIFY(f.overlay->visibility().is_own_window(id));
    f.overlay->apply_view_visibility_by_foreground();
    QVERIFY(f.overlay->isVisible());
    desk->set_foreground(BROWSER);
    f.overlay->apply_view_visibility_by_foreground();
    QVERIFY(!f.overlay->isVisible());
    dialog->hide();
}

QTEST_MAIN(OverlayForegroundTest)
#include "overlay_foreground_test.moc"
