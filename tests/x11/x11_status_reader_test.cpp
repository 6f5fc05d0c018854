// The status component on a real X server: it captures the stand-in game's
// window, reads the status window it draws, follows its changes, and the
// automatic pause stops and resumes the timers as the status window closes
// and reopens.
#include "config/config.h"
#include "support/stored_config.h"
#include "../overlay/overlay_test_fixture.h"
#include "status_client_process.h"
#include "red_ring_highlight.h"
#include "cursor_overlay/cursor_highlight_overlay.h"
#include "integration/status_tab.h"
#include "overlay/cards/outline_label.h"
#include "platform/desktop.h"
#include "support/screenshots.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

using namespace velmora;
using namespace velmora::testing;

namespace {

bool activate(quint64 window) {
    for (int i = 0; i < 20; ++i) {
        xdotool({"windowactivate", "--sync", QString::number(window)});
        if (platform::desktop().foreground_window() == window) return true;
        QTest::qWait(50);
    }
    return false;
}

void copy_folder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (f.isDir())
            copy_folder(f.absoluteFilePath(), QDir(to).filePath(f.fileName()));
        else
            QFile::copy(f.absoluteFilePath(), QDir(to).filePath(f.fileName()));
    }
}

// The program folder's component and digit images, as a run has them.
void use_program_resources() {
    const QString res = QDir(qEnvironmentVariable("VELMORA_BIN_DIR")).filePath("resources");
    for (const char* folder : {"plugins", "templates", "templates_wt"})
        copy_folder(QDir(res).filePath(folder), QDir(paths().RES_BASE).filePath(folder));
}

QString toast_text(Overlay& o) { return o.pause_control().toast_text(); }

bool saved_paused() {
    wait_for_cfg_writes();
    QFile f(paths().CFG_PATH);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return QJsonDocument::fromJson(f.readAll()).object().value("global_paused").toBool();
}

}  // namespace

class X11StatusReaderTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QFont::insertSubstitution("Malgun Gothic", "NanumGothic");
        QCOMPARE(platform::desktop().name(), QStringLiteral("x11"));
    }

    void capture_gives_the_client_area() {
        StatusClientProcess game({"--geometry", "100", "80", "500", "360"});
        QVERIFY(game.ready());
        QVERIFY(activate(game.window()));
        std::optional<QImage> shot;
        QTRY_VERIFY((shot = platform::desktop().capture_client_area(game.window())).has_value());
        QCOMPARE(shot->size(), QSize(500, 360));
        QCOMPARE(shot->format(), QImage::Format_RGB32);
        QCOMPARE(shot->pixel(45, 70) & 0xffffff, 0x3a5ca0u);  // the status window's title bar
        QVERIFY(!platform::desktop().capture_client_area(0));
        QVERIFY(!platform::desktop().capture_client_area(0x7fffff0));  // no such window

        // Partly off the screen: the visible part is read, the rest is black.
        QVERIFY(xdotool({"windowmove", "--sync", QString::number(game.window()), "1000", "500"}));
        QTRY_VERIFY((shot = platform::desktop().capture_client_area(game.window())) &&
                    (shot->pixel(499, 359) & 0xffffff) == 0);
        QCOMPARE(shot->size(), QSize(500, 360));
        QCOMPARE(shot->pixel(45, 70) & 0xffffff, 0x3a5ca0u);

        // Captures reuse their pixels only once nobody holds them: a capture
        // kept is never written by the next.
        const QImage held = *shot;
        const QImage as_taken = held.copy();
        QVERIFY(game.command("close"));
        QTRY_VERIFY((shot = platform::desktop().capture_client_area(game.window())) &&
                    (shot->pixel(45, 70) & 0xffffff) != 0x3a5ca0u);
        QCOMPARE(held, as_taken);
        QVERIFY(game.command("open"));
        shot.reset();
        QTRY_VERIFY((shot = platform::desktop().capture_client_area(game.window())) &&
                    (shot->pixel(45, 70) & 0xffffff) == 0x3a5ca0u);
        QCOMPARE(held, as_taken);

        // Minimised: nothing to read.
        QVERIFY(xdotool({"windowminimize", "--sync", QString::number(game.window())}));
        QTRY_VERIFY(!platform::desktop().capture_client_area(game.window()));
    }

    // A helper program's windows count as ours where they lie over the game:
    // the platform finds a process's shown windows over a part of the screen.
    void a_process_window_over_an_area() {
        StatusClientProcess game({"--geometry", "100", "80", "300", "200"});
        QVERIFY(game.ready());
        QVERIFY(activate(game.window()));
        auto& desktop = platform::desktop();
        const quint32 pid = desktop.process_id(game.window());
        QVERIFY(pid);
        const auto client = desktop.client_rect_on_screen(game.window());
        QVERIFY(client);
        const platform::ScreenRect inside{client->x + 10, client->y + 10, 20, 20};
        const platform::ScreenRect beside{client->x + client->width + 400, client->y, 20, 20};
        QVERIFY(desktop.process_window_over(pid, inside));
        QVERIFY(!desktop.process_window_over(pid, beside));
        QVERIFY(!desktop.process_window_over(pid + 100000, inside));
        QVERIFY(!desktop.process_window_over(0, inside));
        QVERIFY(xdotool({"windowminimize", "--sync", QString::number(game.window())}));
        QTRY_VERIFY(!desktop.process_window_over(pid, inside));
    }

    void reads_the_game_and_pauses_end_to_end() {
        OverlayFixture f(false);
        set_stored("fixed_buffs", Json::array({click_record("npc1", "NPC 버프", 1800)}));
        set_stored("pos", Json::array({900, 200}));
        use_program_resources();

        StatusClientProcess game({"--geometry", "60", "60", "640", "480"});
        QVERIFY(game.ready());
        QVERIFY(activate(game.window()));
        f.overlay = std::make_unique<Overlay>();
        SettingsWindow* win = ensure_settings_window(*f.overlay);
        StatusTab* tab = win->tab_status;  // the settings window's own, loaded as at run time
        QVERIFY(tab);
        QVERIFY2(tab->is_loaded(), qPrintable(tab->load_error()));
        QTRY_VERIFY(f.overlay->isVisible());

        const auto snap = [&] { return tab->get_live_snapshot(); };
        QTRY_VERIFY_WITH_TIMEOUT(snap().value("identity_ready").toBool(), 3000);
        QVariantMap s = snap();
        QCOMPARE(s.value("hwnd").toULongLong(), game.window());
        QCOMPARE(s.value("hp").toString(), QString("1234/5678"));
        QCOMPARE(s.value("sp").toString(), QString("321/900"));
        QCOMPARE(s.value("ap").toString(), QString("-"));
        QCOMPARE(s.value("lv").toString(), QString("99/70"));
        QCOMPARE(s.value("wt").toString(), QString("1200/5000"));
        QCOMPARE(s.value("zeny").toString(), QString("1234567"));

        // The readout follows the game, at either interface scale.
        QVERIFY(game.command("set hp 87/5678"));
        QVERIFY(game.command("set ap 12/80"));
        QVERIFY(game.command("set zeny 4000"));
        QTRY_COMPARE_WITH_TIMEOUT(snap().value("hp").toString(), QString("87/5678"), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(snap().value("zeny").toString(), QString("4000"), 3000);
        QCOMPARE(snap().value("ap").toString(), QString("12/80"));
        QVERIFY(game.command("set scale 2"));
        QVERIFY(game.command("set at 150,120"));
        QTRY_COMPARE_WITH_TIMEOUT(snap().value("ui_scale").toString(), QString("4k"), 3000);
        QCOMPARE(snap().value("hp").toString(), QString("87/5678"));
        QCOMPARE(snap().value("lv").toString(), QString("99/70"));

        // The view and the tab show the live readout.
        tab->component()->chk_show_view()->setChecked(true);
        QTRY_VERIFY(tab->component()->view()->is_visible());
        auto* readout = tab->findChild<QLabel*>("readout_label");
        QVERIFY(readout);
        QTRY_VERIFY(readout->text().contains("HP 87/5678"));
        QTest::qWait(300);
        screenshot_root("status_view_live.png");
        win->show();
        win->resize(700, 640);
        for (QTabWidget* tabs : win->findChildren<QTabWidget*>())
            if (tabs->indexOf(tab) >= 0) tabs->setCurrentWidget(tab);
        QTest::qWait(300);
        win->grab().save(screenshot_path("status_tab_live.png"));
        win->hide();
        QVERIFY(activate(game.window()));

        // The status window closes: the automatic pause holds the timers.
        QVERIFY(!CFG["global_paused"].get<bool>());
        QVERIFY(game.command("close"));
        QTRY_VERIFY_WITH_TIMEOUT(CFG["global_paused"].get<bool>(), 3000);
        QVERIFY(!snap().value("identity_ready").toBool());
        QCOMPARE(snap().value("hp").toString(), QString("-"));
        QCOMPARE(toast_text(*f.overlay), QStringLiteral("⏸ 자동 일시정지"));
        QVERIFY(saved_paused());
        FixedBuff* npc = f.overlay->cards().fixed_card("npc1");
        QVERIFY(npc && !npc->running);

        // The same character is back: the timers go on.
        QVERIFY(game.command("open"));
        QTRY_VERIFY_WITH_TIMEOUT(!CFG["global_paused"].get<bool>(), 3000);
        QCOMPARE(toast_text(*f.overlay), QStringLiteral("▶ 자동 재개됨"));
        QVERIFY(!saved_paused());

        // Someone else logs in: the pause stays.
        QVERIFY(game.command("close"));
        QTRY_VERIFY_WITH_TIMEOUT(CFG["global_paused"].get<bool>(), 3000);
        QVERIFY(game.command("set name 세린"));
        QVERIFY(game.command("open"));
        QTRY_VERIFY_WITH_TIMEOUT(snap().value("identity_ready").toBool(), 3000);
        QTest::qWait(1000);  // five automatic-pause ticks with the other character
        QVERIFY(CFG["global_paused"].get<bool>());
        QVERIFY(saved_paused());
    }

    // Our own windows over the status window hide it from a capture of the
    // screen (without a compositor, X11 captures show what lies on top):
    // that is no loss, the last readout stands. The status window really
    // closed still pauses once nothing of ours is over it.
    void our_windows_over_the_status_window_are_no_loss() {
        OverlayFixture f(false);
        store_red_ring_highlight();
        set_stored("fixed_buffs", Json::array({click_record("npc1", "NPC 버프", 1800)}));
        use_program_resources();
        StatusClientProcess game({"--geometry", "60", "60", "640", "480"});
        QVERIFY(game.ready());
        QVERIFY(activate(game.window()));
        f.overlay = std::make_unique<Overlay>();
        StatusTab* tab = ensure_settings_window(*f.overlay)->tab_status;
        QVERIFY(tab && tab->is_loaded());
        const auto snap = [&] { return tab->get_live_snapshot(); };
        QTRY_VERIFY_WITH_TIMEOUT(snap().value("identity_ready").toBool(), 3000);
        const auto client = platform::desktop().client_rect_on_screen(game.window());
        QVERIFY(client);
        const QPoint origin(client->x, client->y);
        // The start of the HP line (the status window at 40, 60): covered
        // there, the line's mark and the window's left frame are hidden.
        const QPoint hp_line(40 + 12, 60 + 53);

        // The ring on the HP line (drawn where a compositor runs) and the
        // status view over it.
        CursorHighlightOverlay* layer = f.overlay->cursor_highlight;
        QVERIFY(layer);
        const QPoint pointer = origin + hp_line;
        QVERIFY(xdotool({"mousemove", QString::number(pointer.x()), QString::number(pointer.y())}));
        if (platform::desktop().has_compositor())
            QTRY_COMPARE_WITH_TIMEOUT(layer->cursor_position(), hp_line, 3000);
        tab->component()->chk_show_view()->setChecked(true);
        auto* view = dynamic_cast<QWidget*>(tab->component()->view());
        QVERIFY(view);
        QTRY_VERIFY(view->isVisible());
        view->move(pointer - QPoint(15, 15));
        QVERIFY(activate(game.window()));
        QTRY_VERIFY(view->geometry().contains(pointer));
        QTest::qWait(300);
        screenshot_root("status_covered_by_our_windows.png");
        for (int waited = 0; waited < 3000; waited += 200) {
            QTest::qWait(200);
            QVERIFY2(!CFG["global_paused"].get<bool>(), qPrintable(QString::number(waited)));
            QCOMPARE(snap().value("hp").toString(), QString("1234/5678"));
        }
        QVERIFY(snap().value("identity_ready").toBool());

        // Ours moved off the status window (the pointer stays over the game):
        // the window really closed pauses.
        const QPoint away = origin + QPoint(420, 380);
        QVERIFY(xdotool({"mousemove", QString::number(away.x()), QString::number(away.y())}));
        view->move(origin + QPoint(400, 20));
        QVERIFY(activate(game.window()));
        QVERIFY(game.command("set hp 77/5678"));
        QTRY_COMPARE_WITH_TIMEOUT(snap().value("hp").toString(), QString("77/5678"), 3000);
        QVERIFY(game.command("close"));
        QTRY_VERIFY_WITH_TIMEOUT(CFG["global_paused"].get<bool>(), 3000);
        QVERIFY(!snap().value("identity_ready").toBool());
    }
};

QTEST_MAIN(X11StatusReaderTest)
#include "x11_status_reader_test.moc"
