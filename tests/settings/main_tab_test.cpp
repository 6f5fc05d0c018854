/*
 * Drives the main settings tab through its own widgets and checks three places after each change:
 * the widget, the in-memory CFG and the configuration file. The simpler tests use LoneTab, which
 * has no settings window or view and replaces the key capture and message box with callbacks. The
 * chat, view and pause-button tests take a running overlay from OverlayFixture, because those
 * controls act on other components. The usual order is to create the fixture, put values in CFG
 * with set_stored, build the tab, then move a control. The last test runs the real key capture
 * dialog and answers it from timers.
 */
#include "config/config.h"
#include "settings/main_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "audio/sound_player.h"
#include "config/json_store.h"
#include "input/key_capture_dialog.h"
#include "overlay/overlay_test_fixture.h"
#include "support/stored_config.h"

using namespace velmora;
using namespace velmora::testing;

namespace {

// The file on disk, to tell what was saved from what only sits in CFG.
Json saved_cfg() {
    // Writes may still be pending when a test gets here, so they are waited for before the file is
    // opened; otherwise the old contents could be read.
    wait_for_cfg_writes();
    QFile f(paths().CFG_PATH);
    // A file that can't be opened gives a null Json, and text that can't be parsed gives a
    // discarded value because exceptions are turned off in parse. Neither holds the expected key,
    // so the typed get in the calling test fails instead of passing by accident.
    if (!f.open(QIODevice::ReadOnly)) return Json();
    return Json::parse(f.readAll().toStdString(), nullptr, false);
}

// A main tab on its own page, without a settings window or a view window.
struct LoneTab {
    TempDataDir dir;
    QWidget page;
    std::unique_ptr<MainTab> tab;
    QStringList messages;
    std::optional<QString> next_capture;

    void build() {
        // Writes the values a test has set in CFG to disk before the tab exists. A later check of
        // the file can then tell an untouched value from one the tab has written, so starting
        // values must be set before build().
        save_cfg(CFG);
        tab = std::make_unique<MainTab>(nullptr, nullptr);
        tab->capture_key = [this](QWidget*, const QString&) { return next_capture; };
        tab->show_message = [this](QWidget*, QMessageBox::Icon, const QString& title,
                                   const QString& text) { messages << title + "|" + text; };
        tab->build(&page);
    }
};

}  // namespace

class MainTabTest : public QObject {
    Q_OBJECT
  private slots:
    void view_scale_snaps_to_stops_data();
    void view_scale_snaps_to_stops();
    void stored_view_scale_outside_range_stays_until_moved();
    void transparency_maps_to_alpha_data();
    void transparency_maps_to_alpha();
    void stored_alpha_shows_as_percent_and_round_trips();
    void volume_reaches_the_sound_player();
    void pause_key_change_data();
    void pause_key_change();
    void pause_block_follows_configuration();
    void button_styles_by_state_name();
    void chat_button_states();
    void view_box_and_display_boxes_drive_the_view();
    void pause_button_toggles_global_pause();
    void pause_key_capture_asks_about_the_status_track_key();
};

void MainTabTest::view_scale_snaps_to_stops_data() {
    // Stops lie 25 apart and the nearest one wins. Between 100 and 125 the middle is 112.5, so 110
    // falls back to 100 and 113 goes on to 125; between 75 and 100 it is 87.5, which separates 87
    // from 88.
    QTest::addColumn<int>("moved_to");
    QTest::addColumn<int>("stored");
    QTest::newRow("110 back to 100") << 110 << 100;
    QTest::newRow("113 on to 125") << 113 << 125;
    QTest::newRow("87 down to 75") << 87 << 75;
    QTest::newRow("88 up to 100") << 88 << 100;
    QTest::newRow("175 stays") << 175 << 175;
    QTest::newRow("170 to 175") << 170 << 175;
}

void MainTabTest::view_scale_snaps_to_stops() {
    QFETCH(int, moved_to);
    QFETCH(int, stored);
    LoneTab t;
    // Starts at a stop that no row ends on, so each row really moves the slider and causes a save.
    set_stored("view_scale", 150);
    t.build();
    t.tab->sld_view_scale->setValue(moved_to);
    QCOMPARE(t.tab->sld_view_scale->value(), stored);  // the handle jumped
    QCOMPARE(t.tab->lbl_view_scale->text(), QString::number(stored) + "%");
    QCOMPARE(CFG["view_scale"].get<int>(), stored);
    QCOMPARE(saved_cfg()["view_scale"].get<int>(), stored);
}

void MainTabTest::stored_view_scale_outside_range_stays_until_moved() {
    LoneTab t;
    set_stored("view_scale", 60);
    t.build();
    // The slider can't go below 75, so a stored 60 is shown as 75. That clamping must not count as
    // a move by the user: CFG and the file both keep 60 until the slider is set.
    QCOMPARE(t.tab->sld_view_scale->value(), 75);
    QCOMPARE(t.tab->lbl_view_scale->text(), QStringLiteral("75%"));
    QCOMPARE(CFG["view_scale"].get<int>(), 60);
    QCOMPARE(saved_cfg()["view_scale"].get<int>(), 60);

    t.tab->sld_view_scale->setValue(100);
    QCOMPARE(saved_cfg()["view_scale"].get<int>(), 100);
}

void MainTabTest::transparency_maps_to_alpha_data() {
    // Alpha is percent * 255 / 100, rounded. For 47 that is 119.85, stored as 120; 10 gives 25.5
    // and goes up to 26, while 30 gives 76.5 and goes down to 76. Plain rounding up of halves
    // would break the 30 and 70 rows.
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("alpha");
    // Exact halves go to the even neighbour.
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("10") << 10 << 26;
    QTest::newRow("30") << 30 << 76;
    QTest::newRow("47") << 47 << 120;
    QTest::newRow("50") << 50 << 128;
    QTest::newRow("70") << 70 << 178;
    QTest::newRow("90") << 90 << 230;
    QTest::newRow("100") << 100 << 255;
}

void MainTabTest::transparency_maps_to_alpha() {
    QFETCH(int, percent);
    QFETCH(int, alpha);
    LoneTab t;
    // 200 shows as 78 percent, which is not among the rows, so setValue changes the slider every
    // time, including for 0 and 100.
    set_stored("bg_alpha", 200);
    t.build();
    t.tab->sld_bg_alpha->setValue(percent);
    QCOMPARE(t.tab->lbl_bg_alpha->text(), QString::number(percent) + "%");
    QCOMPARE(saved_cfg()["bg_alpha"].get<int>(), alpha);
}

void MainTabTest::stored_alpha_shows_as_percent_and_round_trips() {
    LoneTab t;
    set_stored("bg_alpha", 120);
    t.build();
    // 120 / 255 is 47.06 percent, shown as 47, and 47 percent maps back to 120.
    QCOMPARE(t.tab->sld_bg_alpha->value(), 47);
    QCOMPARE(t.tab->lbl_bg_alpha->text(), QStringLiteral("47%"));
    // The detour through 60 is needed because a slider already at 47 emits no change for
    // setValue(47), and the conversion back to alpha would never run.
    t.tab->sld_bg_alpha->setValue(60);
    t.tab->sld_bg_alpha->setValue(47);
    QCOMPARE(saved_cfg()["bg_alpha"].get<int>(), 120);
}

void MainTabTest::volume_reaches_the_sound_player() {
    LoneTab t;
    t.build();
    // SFX is a global pointer shared with the rest of the program, so its value is kept and put
    // back below.
    SoundPlayer* previous = SFX;
    SFX = nullptr;
    t.tab->sld_volume->setValue(40);  // no player: the key is still written
    QCOMPARE(saved_cfg()["volume"].get<int>(), 40);

    SoundPlayer player;
    SFX = &player;
    t.tab->sld_volume->setValue(65);
    // Put back before the comparisons, since a failing QCOMPARE returns from the function at once
    // and would leave SFX pointing at the destroyed local player.
    SFX = previous;
    QCOMPARE(player.master, 65);
    QCOMPARE(t.tab->lbl_volume->text(), QStringLiteral("65%"));
    QCOMPARE(saved_cfg()["volume"].get<int>(), 65);
}

void MainTabTest::pause_key_change_data() {
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("captured");
    QTest::addColumn<QString>("stored");
    // Expected message as title and text joined by a bar, the form LoneTab records; empty means
    // that no message may appear.
    QTest::addColumn<QString>("message");
    QTest::newRow("cancel") << true << ""
                            << "Pause"
                            << "";
    QTest::newRow("empty") << false << ""
                           << "Pause"
                           << "토글키|토글키가 비어있습니다.";
    QTest::newRow("blanks") << false << "  "
                            << "Pause"
                            << "토글키|토글키가 비어있습니다.";
    // The stored dynamic buff uses "Alt+J", so this row also shows that the clash is found despite
    // different letter case.
    QTest::newRow("hotkey-timer key") << false << "alt+j"
                                      << "Pause"
                                      << "토글키 충돌|토글키는 동적버프 단축키와 겹칠 수 없습니다.";
    // Modifier order and case are normalised before storing: "shift+ctrl+f5" becomes
    // "Ctrl+Shift+F5" in both the file and the edit field.
    QTest::newRow("free key, normalised") << false << "shift+ctrl+f5"
                                          << "Ctrl+Shift+F5"
                                          << "";
    QTest::newRow("Pause again") << false << "Pause"
                                 << "Pause"
                                 << "";
}

void MainTabTest::pause_key_change() {
    QFETCH(bool, cancelled);
    QFETCH(QString, captured);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    LoneTab t;
    set_stored("dynamic_buffs", Json::object({{"Alt+J", hotkey_record("버프", 60)}}));
    set_stored("hotkeys_toggle_key", "Pause");
    t.build();
    QString seen_initial;
    // Replaces the callback after build(), which works because the tab looks it up when the key is
    // changed. A nullopt means cancelled and stays silent, whereas an empty string is an answer
    // and is refused with a message.
    t.tab->capture_key = [&](QWidget*, const QString& initial) -> std::optional<QString> {
        seen_initial = initial;
        if (cancelled) return std::nullopt;
        return captured;
    };
    t.tab->on_change_toggle_key();
    QCOMPARE(seen_initial, QStringLiteral("Pause"));
    QCOMPARE(t.messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(qs(saved_cfg()["hotkeys_toggle_key"].get<std::string>()), stored);
    QCOMPARE(t.tab->edit_toggle_key->text(), stored);
}

void MainTabTest::pause_block_follows_configuration() {
    LoneTab t;
    set_stored("hotkeys_toggle_key", "");
    set_stored("auto_status_pause_enabled", false);
    set_stored("global_paused", true);
    t.build();
    QCOMPARE(t.tab->edit_toggle_key->text(), QStringLiteral("Pause"));  // empty reads as Pause
    QVERIFY(!t.tab->chk_auto_pause->isChecked());
    QCOMPARE(t.tab->btn_pause->text(), QStringLiteral("일시정지 ON"));
    QCOMPARE(t.tab->btn_pause->styleSheet(), MainTab::input_control_button_style("pause"));

    t.tab->chk_auto_pause->setChecked(true);
    QCOMPARE(saved_cfg()["auto_status_pause_enabled"].get<bool>(), true);

    // From here CFG and the file differ on purpose: set_stored changes only CFG, while the file
    // still holds the true saved by the click above. If refreshing the check box triggered its
    // save handler, the file would turn false and the last check would fail.
    set_stored("global_paused", false);
    set_stored("auto_status_pause_enabled", false);
    t.tab->refresh_hotkeys_ui();
    QCOMPARE(t.tab->btn_pause->text(), QStringLiteral("일시정지 OFF"));
    QVERIFY(!t.tab->chk_auto_pause->isChecked());
    // Refreshing the box writes nothing back.
    QCOMPARE(saved_cfg()["auto_status_pause_enabled"].get<bool>(), true);
}

void MainTabTest::button_styles_by_state_name() {
    const QString pause = MainTab::input_control_button_style("pause");
    QVERIFY(pause.contains("color: #ffd79a") && pause.contains("background-color: #3b2412") &&
            pause.contains("border: 1px solid #ff9f1a") && pause.contains("#4a2d16") &&
            pause.contains("#2f1d0f") && pause.contains("padding: 4px 10px"));
    QVERIFY(MainTab::input_control_button_style("on").contains("border: 1px solid #d7a51b"));
    QVERIFY(MainTab::input_control_button_style("chat").contains("background-color: #12323d"));
    // State names are trimmed and compared without regard to case; an empty or unknown name falls
    // back to the "off" style, as the checks below show.
    QCOMPARE(MainTab::input_control_button_style("  PAUSE "), pause);
    const QString off = MainTab::input_control_button_style("off");
    QVERIFY(off.contains("color: #f2f2f2") && off.contains("#333333"));
    QCOMPARE(MainTab::input_control_button_style(""), off);
    QCOMPARE(MainTab::input_control_button_style("blinking"), off);
}

void MainTabTest::chat_button_states() {
    OverlayFixture f;
    set_stored("chat_mode_enabled", true);
    f.start();
    MainTab tab(settings_window_of(*f.overlay), f.overlay.get());
    QWidget page;
    tab.build(&page);
    QCOMPARE(tab._chat_refresh_timer->interval(), 200);
    QVERIFY(tab._chat_refresh_timer->isActive());
    QCOMPARE(tab.btn_chat_mode->text(), QStringLiteral("채팅모드 ON"));
    QCOMPARE(tab.btn_chat_mode->styleSheet(), MainTab::input_control_button_style("on"));

    f.status->chat = true;  // Enter pressed in the game
    // Called directly so that the test need not wait for the 200 ms timer checked above.
    tab.refresh_chat_mode_ui();
    QCOMPARE(tab.btn_chat_mode->text(), QStringLiteral("채팅 중"));
    QCOMPARE(tab.btn_chat_mode->styleSheet(), MainTab::input_control_button_style("chat"));

    // Emptied so that the comparison below proves the click sent exactly one call to the status
    // component.
    f.status->calls.clear();
    tab.btn_chat_mode->click();  // off while the game is in chat mode: reads OFF at once
    QCOMPARE(tab.btn_chat_mode->text(), QStringLiteral("채팅모드 OFF"));
    QCOMPARE(tab.btn_chat_mode->styleSheet(), MainTab::input_control_button_style("off"));
    QCOMPARE(f.status->calls, QStringList{"chat_enabled:0"});
    QCOMPARE(saved_cfg()["chat_mode_enabled"].get<bool>(), false);

    // With the game out of chat mode, switching on reads as plain ON; if chat were still true, the
    // button would show the chatting state instead.
    f.status->chat = false;
    tab.btn_chat_mode->click();
    QCOMPARE(tab.btn_chat_mode->text(), QStringLiteral("채팅모드 ON"));
    QCOMPARE(f.status->calls.last(), QStringLiteral("chat_enabled:1"));
}

void MainTabTest::view_box_and_display_boxes_drive_the_view() {
    OverlayFixture f;
    f.start();
    f.overlay->show();
    MainTab tab(settings_window_of(*f.overlay), f.overlay.get());
    QWidget page;
    tab.build(&page);
    QVERIFY(tab.chk_overlay_view->isChecked());

    tab.chk_overlay_view->setChecked(false);
    QVERIFY(!f.overlay->isVisible());
    QCOMPARE(saved_cfg()["overlay_view_visible"].get<bool>(), false);

    // The sync follows the key and writes nothing back.
    set_stored("overlay_view_visible", true);
    tab.sync_overlay_view_checkbox();
    QVERIFY(tab.chk_overlay_view->isChecked());
    // The file keeps the false from the earlier uncheck although CFG and the box now say true, so
    // the sync did not run the save handler.
    QCOMPARE(saved_cfg()["overlay_view_visible"].get<bool>(), false);

    // The view was hidden above and has to be up again, or the checks below could not tell which
    // box hides it. It stays visible while one of the three displays is on and goes away with the
    // last.
    f.overlay->show();
    tab.chk_show_stopwatch->setChecked(false);
    tab.chk_show_fixed->setChecked(false);
    QVERIFY(f.overlay->isVisible());
    tab.chk_show_dynamic->setChecked(false);
    QVERIFY(!f.overlay->isVisible());
    const Json file = saved_cfg();
    QCOMPARE(file["view_show_stopwatch"].get<bool>(), false);
    QCOMPARE(file["view_show_fixed"].get<bool>(), false);
    QCOMPARE(file["view_show_dynamic"].get<bool>(), false);

    tab.cmb_layout->setCurrentIndex(1);
    QCOMPARE(saved_cfg()["layout_mode"].get<std::string>(), std::string("horizontal"));
}

void MainTabTest::pause_button_toggles_global_pause() {
    OverlayFixture f;
    f.start();
    MainTab tab(settings_window_of(*f.overlay), f.overlay.get());
    QWidget page;
    tab.build(&page);
    QCOMPARE(tab.btn_pause->text(), QStringLiteral("일시정지 OFF"));
    tab.btn_pause->click();
    QVERIFY(CFG["global_paused"].get<bool>());
    QCOMPARE(tab.btn_pause->text(), QStringLiteral("일시정지 ON"));
    tab.btn_pause->click();
    QCOMPARE(tab.btn_pause->text(), QStringLiteral("일시정지 OFF"));
}

// The key poller would both toggle the pause and pass the press on to the
// status component: binding the pause key to the status-track key is asked.
void MainTabTest::pause_key_capture_asks_about_the_status_track_key() {
    TempDataDir dir;
    // Written before the capture starts, so that F8 is already taken as the status-track key when
    // the dialog checks for a clash.
    QFile status(paths().DATA_DIR + "/status_config.json");
    QVERIFY(status.open(QIODevice::WriteOnly));
    status.write(R"({"track_toggle_key": "F8"})");
    status.close();

    QStringList asked;
    QObject alive;  // no answer outlives the test
    // The capture call below blocks in the dialog's own event loop, so the key presses are queued
    // first and run once that loop is turning. With alive as context, a timer that has not fired
    // is dropped when the test ends, before the locals it refers to are gone.
    QTimer::singleShot(0, &alive, [&] {
        auto* dialog = qobject_cast<KeyCaptureDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Queued before Enter is sent: accepting F8 opens a modal question inside sendEvent, which
        // does not return until the question is answered. Only a timer already waiting can press
        // Yes from within that nested loop.
        QTimer::singleShot(0, &alive, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            asked << box->windowTitle() + "|" + box->text();
            box->button(QMessageBox::Yes)->click();
        });
        QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
        QApplication::sendEvent(dialog, &f8);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(dialog, &enter);
        if (dialog->isVisible()) dialog->reject();  // fail below instead of hanging here
    });
    const std::optional<QString> captured = MainTab::dialog_key_capture()(nullptr, "Pause");
    // One entry means the question came up exactly once; answering Yes then lets F8 through as the
    // captured key.
    QCOMPARE(asked,
             QStringList{
                 "키 충돌|F8 는 상태창 고정/해제 키(F8)와 겹칩니다.\n그래도 이 키로 설정할까요?"});
    QCOMPARE(captured, std::optional<QString>("F8"));
}

// Creates the application object the widgets need and runs the private slots, feeding each test
// the rows of its _data slot if it has one. The moc include has to follow because the Q_OBJECT
// class is defined in a source file, not a header.
QTEST_MAIN(MainTabTest)
#include "main_tab_test.moc"
