// The view window on a real X server with the stand-in game client in front:
// keys pressed with xdotool start cards, the window follows the foreground,
// the pause key freezes the cards and Enter switches the status component's
// chat mode.
#include "../overlay/overlay_test_fixture.h"
#include "game_client_process.h"
#include "overlay/cards/hotkey_border_overlay.h"
#include "overlay/cards/outline_label.h"
#include "platform/desktop.h"
#include "support/stored_config.h"

#include <QDir>
#include <QProcess>
#include <QTest>

using namespace velmora;
using namespace velmora::testing;

namespace {

// Holds a key long enough for a 20 ms poll to see it.
void press(const QString& key) {
    // QVERIFY returns from this helper only, so a failed xdotool call is recorded as a failure
    // while the calling test carries on with its next line.
    QVERIFY(xdotool({"keydown", key}));
    // 60 ms spans about three 20 ms polls, so one late poll does not lose the key.
    QTest::qWait(60);
    QVERIFY(xdotool({"keyup", key}));
}

// Tries up to 20 times with a 50 ms pause, so it gives up after a second or more. The exit status
// of xdotool is ignored: only the foreground window read back from the desktop decides the result.
bool activate(quint64 window) {
    for (int i = 0; i < 20; ++i) {
        xdotool({"windowactivate", "--sync", QString::number(window)});
        // The foreground window goes through root_window() before the comparison, so callers must
        // pass an id of that same kind.
        if (platform::desktop().root_window(platform::desktop().foreground_window()) == window)
            return true;
        QTest::qWait(50);
    }
    return false;
}

QString toast_text(Overlay& o) { return o.pause_control().toast_text(); }

}  // namespace

// Each test stores its settings and brings the game client to the front before the overlay is
// created.
class X11ViewWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Text asking for Malgun Gothic is drawn with NanumGothic where the first font is not
        // installed.
        QFont::insertSubstitution("Malgun Gothic", "NanumGothic");
        // A failure here makes Qt Test skip the test functions, so none of them runs against
        // another desktop backend.
        QCOMPARE(platform::desktop().name(), QStringLiteral("x11"));
    }

    void hotkey_starts_card_and_view_follows_foreground() {
        OverlayFixture f(false);
        set_stored("dynamic_buffs", Json{{"F1", hotkey_record("블레싱", 30)}});
        set_stored("pos", Json::array({600, 300}));
        GameClientProcess game;
        QVERIFY(game.ready());
        QVERIFY(activate(game.window()));
        f.start();
        QTRY_VERIFY(f.overlay->isVisible());
        QTRY_VERIFY(f.overlay->height() > 0);
        // Lets the deferred placements finish, since the centre and height read next are the
        // baseline for the checks after the card appears.
        QTest::qWait(150);
        const QPoint centre_before = f.overlay->geometry().center();
        const int height_before = f.overlay->height();

        press("F1");
        QTRY_VERIFY_WITH_TIMEOUT(f.overlay->cards().has_dynamic("F1"), 2000);
        DynamicBuff* card = f.overlay->cards().dynamic_card("F1");
        // The view must grow by exactly the height of the new card.
        QTRY_COMPARE(f.overlay->height(), height_before + card->height());
        QTest::qWait(150);  // both deferred placements
        // The view grows around its centre. Integer rounding can shift that by one pixel: top 300
        // with height 100 has its centre at 349, and after a 41 pixel card top 280 with height 141
        // has it at 350.
        QVERIFY(qAbs(f.overlay->geometry().center().y() - centre_before.y()) <= 1);
        QVERIFY(QRect(f.overlay->screen()->availableGeometry()).contains(f.overlay->geometry()));
        QTRY_VERIFY_WITH_TIMEOUT(card->remaining < 30, 2500);  // it counts down
        screenshot_root("view_window_card.png");

        // Another program's window in front: the view hides and F1 starts
        // nothing. (A window of this process would count as the program's own.)
        f.overlay->remove_dynamic_by_key("F1");
        QProcess other;
        other.start("xmessage", {"-name", "velmora_other", "-geometry", "300x200+50+50", "다른 창"});
        QVERIFY(other.waitForStarted());
        quint64 other_window = 0;
        // A started process may not have mapped its window yet, so the search is repeated up to 50
        // times, 100 ms apart.
        for (int i = 0; i < 50 && !other_window; ++i) {
            QProcess search;
            search.start("xdotool", {"search", "--classname", "velmora_other"});
            search.waitForFinished(2000);
            const QStringList ids = QString::fromLatin1(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
            // Converted with root_window() because activate() compares ids in that form.
            if (!ids.isEmpty()) other_window = platform::desktop().root_window(ids.last().toULongLong());
            if (!other_window) QTest::qWait(100);
        }
        QVERIFY(other_window);
        QVERIFY(activate(other_window) || true);
        // The view hiding is the real check that the focus has moved, so the result of activate()
        // above is not needed.
        QTRY_VERIFY_WITH_TIMEOUT(!f.overlay->isVisible(), 1000);
        press("F1");
        // Absence cannot be polled for, so a card gets 100 ms to appear before the check.
        QTest::qWait(100);
        QVERIFY(!f.overlay->cards().has_dynamic("F1"));

        QVERIFY(activate(game.window()));
        QTRY_VERIFY_WITH_TIMEOUT(f.overlay->isVisible(), 1000);
        other.kill();
        // Waits for the process to end, because destroying a QProcess that is still running makes
        // Qt warn and block.
        other.waitForFinished(2000);
    }

    void wheel_starts_card_while_game_has_focus() {
        OverlayFixture f(false);
        set_stored("dynamic_buffs", Json{{"WheelUp", hotkey_record("휠", 30)}});
        GameClientProcess game;
        QVERIFY(game.ready());
        QVERIFY(activate(game.window()));
        f.start();
        QTRY_VERIFY(f.overlay->isVisible());
        // X sends wheel buttons to the window under the pointer, so the pointer has to be inside
        // the game first.
        QVERIFY(xdotool({"mousemove", "--window", QString::number(game.window()), "50", "50"}));
        // Button 4 is one wheel notch up.
        QVERIFY(xdotool({"click", "4"}));
        QTRY_VERIFY_WITH_TIMEOUT(f.overlay->cards().has_dynamic("WheelUp"), 2000);
    }

    void pause_key_and_chat_mode() {
        OverlayFixture f(false);
        set_stored("dynamic_buffs", Json{{"F1", hotkey_record("블레싱", 120)}});
        set_stored("fixed_buffs", Json::array({click_record("npc1", "NPC 버프", 1800)}));
        set_stored("pos", Json::array({600, 300}));
        GameClientProcess game;
        QVERIFY(game.ready());
        QVERIFY(activate(game.window()));
        // The overlay is created directly here instead of through f.start(), and the settings
        // window and status tab are attached to it before any key is pressed.
        f.overlay = std::make_unique<Overlay>();
        SettingsWindow* win = ensure_settings_window(*f.overlay);
        // The real status component, built into the program folder.
        win->tab_status = new StatusTab(
            win, QDir(qEnvironmentVariable("VELMORA_BIN_DIR")).filePath("resources/plugins/status_embed"));
        QVERIFY2(win->tab_status->is_loaded(), qPrintable(win->tab_status->load_error()));
        QTRY_VERIFY(f.overlay->isVisible());

        FixedBuff* npc = f.overlay->cards().fixed_card("npc1");
        // Starts the fixed card, so that the pause below has a running card of both kinds to stop.
        npc->click_restart();
        press("F1");
        QTRY_VERIFY_WITH_TIMEOUT(f.overlay->cards().has_dynamic("F1"), 2000);
        DynamicBuff* card = f.overlay->cards().dynamic_card("F1");

        press("Pause");
        QTRY_VERIFY_WITH_TIMEOUT(CFG["global_paused"].get<bool>(), 2000);
        QVERIFY(!npc->running && !card->running);
        QCOMPARE(toast_text(*f.overlay), QStringLiteral("⏸ 일시정지"));
        QTRY_VERIFY(f.overlay->pause_control().toast() && f.overlay->pause_control().toast()->isVisible());
        const int frozen = card->remaining;
        // Longer than one second, so a card that was still counting would have lost at least one
        // from its remaining time.
        QTest::qWait(1300);
        QCOMPARE(card->remaining, frozen);
        screenshot_root("view_window_paused.png");

        QTest::qWait(300);  // past the key poller's debounce
        press("Pause");
        QTRY_VERIFY_WITH_TIMEOUT(!CFG["global_paused"].get<bool>(), 2000);
        QVERIFY(npc->running && card->running);
        // Resuming continues from the frozen value. A card paused at 118 must still show 118 and
        // not lose the seconds spent paused.
        QCOMPARE(card->remaining, frozen);
        QCOMPARE(toast_text(*f.overlay), QStringLiteral("▶ 재개됨"));
        // The resume toast has to vanish by itself before the chat mode part, which checks the
        // toast text again.
        QTRY_VERIFY_WITH_TIMEOUT(!f.overlay->pause_control().toast(), 2500);

        // Enter in the game switches chat mode on; a bound key then starts nothing.
        f.overlay->remove_dynamic_by_key("F1");
        press("Return");
        QTRY_VERIFY_WITH_TIMEOUT(f.overlay->is_chat_mode_active(), 2000);
        // The border and the toast may follow the mode change a little later, so both are polled.
        QTRY_COMPARE_WITH_TIMEOUT(f.overlay->cards().hotkey_border()->mode(), QStringLiteral("chat"), 1000);
        QTRY_COMPARE_WITH_TIMEOUT(toast_text(*f.overlay), QStringLiteral("💬 채팅모드"), 1000);
        screenshot_root("view_window_chat.png");
        press("F1");
        QTest::qWait(100);
        QVERIFY(!f.overlay->cards().has_dynamic("F1"));
        // The second Return switches chat mode off, and the border and toast must go back with it.
        press("Return");
        QTRY_VERIFY_WITH_TIMEOUT(!f.overlay->is_chat_mode_active(), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(f.overlay->cards().hotkey_border()->mode(), QStringLiteral("none"), 1000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.overlay->pause_control().toast(), 1000);
    }
};

QTEST_MAIN(X11ViewWindowTest)
#include "x11_view_window_test.moc"
