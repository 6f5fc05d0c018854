// The HUD magnifier on a real X server: the real program over the stand-in
// game drawing a known pattern, switched by the settings window's tools page
// (driven in this process) and by the real main program's start-up.
#include "../integration/magnifier_install.h"
#include "support/process_environment.h"
#include "../overlay/overlay_test_fixture.h"
#include "game_client_process.h"
#include "integration/hud_magnifier_controller.h"
#include "platform/desktop.h"
#include "program_run.h"
#include "settings/tools_tab.h"
#include "support/screenshots.h"
#include "support/stand_in_power_tool.h"
#include "support/stored_config.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <QScreen>
#include <QtTest>

#include <csignal>

using namespace velmora;
using namespace velmora::testing;

namespace {

constexpr int GAME_X = 300, GAME_Y = 200, GAME_W = 400, GAME_H = 300;

// The stand-in game's pattern (tests/x11/game_client): 8 x 8 blocks.
QRgb pattern_color(int x, int y) {
    const int bx = (x / 8) % 64, by = y / 8;
    return qRgb((bx * 29) % 256, (by * 41) % 256, 0x40);
}

QString built_assigner() {
    return QDir(qEnvironmentVariable("VELMORA_BIN_DIR")).filePath("resources/optimizer_helper/ragexe_cpu_assigner");
}

QString built_magnifier() {
    return QDir(qEnvironmentVariable("VELMORA_BIN_DIR")).filePath("resources/hud_magnifier/hud_magnifier");
}

// Live processes whose executable is `program` (resolved), by pid.
qint64 parent_of(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // "pid (name) state ppid ...": the name may hold spaces, so read after its ")".
    const QByteArray stat = f.readAll();
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
}

// The running copies of a program. A copy's own child between fork and exec
// (the assigner starting its power tool) still shows the program's image: it
// is not a copy.
QList<qint64> running(const QString& program) {
    QList<qint64> pids;
    const QString canonical = QFileInfo(program).canonicalFilePath();
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == canonical) pids << pid;
    }
    QList<qint64> copies;
    for (qint64 pid : pids)
        if (!pids.contains(parent_of(pid))) copies << pid;
    return copies;
}

QString window_named(qint64 pid, const QString& name) {
    return xdotool_output({"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name", name})
        .split('\n')
        .first()
        .trimmed();
}

QRect geometry_of(const QString& window) {
    const QString out = xdotool_output({"getwindowgeometry", "--shell", window});
    QMap<QString, int> v;
    for (const QString& line : out.split('\n')) {
        const QStringList kv = line.trimmed().split('=');
        if (kv.size() == 2) v[kv[0]] = kv[1].toInt();
    }
    return QRect(v.value("X"), v.value("Y"), v.value("WIDTH"), v.value("HEIGHT"));
}

QImage grab_screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

// How many sampled display pixels show the pattern of the area at 2x.
int matching_pixels(const QImage& screen, const QRect& display, const QRect& area, int zoom) {
    int hits = 0;
    for (int j = 0; j < area.height(); j += 4)
        for (int i = 0; i < area.width(); i += 4) {
            const QPoint at = display.topLeft() + QPoint(i * zoom + zoom / 2, j * zoom + zoom / 2);
            if (!screen.rect().contains(at)) continue;
            if ((screen.pixel(at) & 0xffffff) == (pattern_color(area.x() + i, area.y() + j) & 0xffffff)) ++hits;
        }
    return hits;
}

int samples(const QRect& area) { return ((area.width() + 3) / 4) * ((area.height() + 3) / 4); }

// The magnifier run on its own over a data folder that already holds its settings.
class MagnifierRun {
  public:
    explicit MagnifierRun(const QByteArray& settings) {
        QFile f(dir.filePath("hud_magnifier.json"));
        if (f.open(QIODevice::WriteOnly)) f.write(settings);
        f.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELMORA_DATA_DIR", dir.path());
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(built_magnifier(), {});
        process.waitForStarted(10000);
    }
    ~MagnifierRun() {
        process.kill();
        process.waitForFinished(5000);
    }
    bool running() const { return process.state() == QProcess::Running; }
    // The display's window while it is shown; "" while it is hidden.
    QString shown_display() { return window_named(process.processId(), "^HUD 돋보기$"); }
    QString wait_for_display(int ms = 15000) {
        QDeadlineTimer deadline(ms);
        QString w;
        while ((w = shown_display()).isEmpty() && !deadline.hasExpired()) QTest::qWait(100);
        return w;
    }
    QByteArray settings_file() {
        QFile f(dir.filePath("hud_magnifier.json"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QJsonObject settings() { return QJsonDocument::fromJson(settings_file()).object(); }

    QTemporaryDir dir;
    QProcess process;
};

// A left-button drag from `from` by `by` in five steps, with a key held.
void drag_with(const QString& key, const QPoint& from, const QPoint& by) {
    xdotool({"mousemove", "--sync", QString::number(from.x()), QString::number(from.y())});
    xdotool({"keydown", key});
    QTest::qWait(50);
    xdotool({"mousedown", "1"});
    for (int step = 1; step <= 5; ++step) {
        const QPoint at = from + by * step / 5;
        xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    }
    xdotool({"mouseup", "1"});
    xdotool({"keyup", key});
}

bool shows_area(const QString& display, const QRect& area, int zoom) {
    const QRect shown = geometry_of(display);
    return shown.size() == area.size() * zoom &&
           matching_pixels(grab_screen(), shown, area, zoom) > samples(area) * 9 / 10;
}

}  // namespace

class X11MagnifierTest : public QObject {
    Q_OBJECT
private slots:
    void switch_select_show_move_and_off() {
        OverlayFixture f(false);
        install_magnifier_program(built_magnifier());
        set_stored("magnifier_start_enabled", false);
        GameClientProcess game({"--pattern", "--geometry", QString::number(GAME_X), QString::number(GAME_Y),
                                QString::number(GAME_W), QString::number(GAME_H)});
        QVERIFY(game.ready());
        f.start();
        SettingsWindow* w = settings_window_of(*f.overlay);
        ToolsTab* t = w->tools_tab;
        HudMagnifierController* c = w->magnifier_controller;
        QCoreApplication::processEvents();
        QVERIFY(!c->child());

        // "돋보기 켜기": the program runs with the helper environment.
        QCOMPARE(t->btn_magnifier_toggle->text(), QStringLiteral("돋보기 켜기"));
        t->btn_magnifier_toggle->click();
        QVERIFY(c->child());
        const qint64 pid = c->child()->processId();
        const QMap<QString, QString> env = environment_after_exec(pid, "VELMORA_BASE_DIR");
        QCOMPARE(env.value("VELMORA_BASE_DIR"), f.dir.paths().BASE);
        QCOMPARE(env.value("VELMORA_RES_BASE"), f.dir.paths().RES_BASE);
        QCOMPARE(env.value("VELMORA_DATA_DIR"), f.dir.paths().DATA_DIR);
        QCOMPARE(t->btn_magnifier_toggle->text(), QStringLiteral("돋보기 끄기"));

        // "영역 설정" while it runs asks at once; off, it starts and asks 650 ms later.
        t->btn_magnifier_toggle->click();
        QVERIFY(!c->child());
        QTRY_VERIFY(running(c->program_path()).isEmpty());
        QVERIFY(xdotool({"windowactivate", "--sync", QString::number(game.window())}));
        QElapsedTimer since;
        since.start();
        t->btn_magnifier_select->click();
        QVERIFY(c->child());
        QVERIFY(!QFile::exists(c->command_file_path()));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(c->command_file_path()), 10000);
        QVERIFY(since.elapsed() >= ToolsTab::SELECTION_REQUEST_DELAY_MS - 10);
        const qint64 magnifier_pid = c->child()->processId();

        // The selection layer covers the game; drag out an area over the pattern.
        QString layer;
        QDeadlineTimer deadline(15000);
        while ((layer = window_named(magnifier_pid, "HUD 돋보기 영역 선택")).isEmpty() && !deadline.hasExpired())
            QTest::qWait(100);
        QVERIFY2(!layer.isEmpty(), "no selection layer");
        screenshot_root("magnifier_selecting.png");
        const auto client = platform::desktop().client_rect_on_screen(game.window());
        QVERIFY(client);
        const QPoint origin(client->x, client->y);  // below the window manager's title bar
        const QRect area(160, 120, 120, 40);
        const QPoint from = origin + area.topLeft(), to = origin + area.bottomRight() + QPoint(1, 1);
        xdotool({"mousemove", "--sync", QString::number(from.x()), QString::number(from.y())});
        xdotool({"mousedown", "1"});
        xdotool({"mousemove", "--sync", QString::number((from.x() + to.x()) / 2), QString::number(from.y() + 5)});
        xdotool({"mousemove", "--sync", QString::number(to.x()), QString::number(to.y())});
        xdotool({"mouseup", "1"});
        // The player goes back to the game; the display shows only while it is in front.
        QTest::qWait(300);
        QVERIFY(xdotool({"windowactivate", "--sync", QString::number(game.window())}));

        // The display shows the area at twice its size.
        QString display;
        deadline = QDeadlineTimer(15000);
        while ((display = window_named(magnifier_pid, "^HUD 돋보기$")).isEmpty() && !deadline.hasExpired())
            QTest::qWait(100);
        QVERIFY2(!display.isEmpty(), "no display");
        QRect shown = geometry_of(display);
        QCOMPARE(shown.size(), area.size() * 2);
        int hits = 0;
        deadline = QDeadlineTimer(10000);
        while ((hits = matching_pixels(grab_screen(), shown, area, 2)) <= samples(area) * 9 / 10 &&
               !deadline.hasExpired())
            QTest::qWait(100);
        screenshot_root("magnifier_display.png");
        QVERIFY2(hits > samples(area) * 9 / 10, qPrintable(QString("%1 of %2 match").arg(hits).arg(samples(area))));

        // Alt-drag moves it; the new place is kept relative to the game.
        const QPoint grab_at = shown.center();
        xdotool({"mousemove", "--sync", QString::number(grab_at.x()), QString::number(grab_at.y())});
        xdotool({"keydown", "alt"});
        QTest::qWait(50);
        xdotool({"mousedown", "1"});
        for (int step = 1; step <= 5; ++step) {
            xdotool({"mousemove", "--sync", QString::number(grab_at.x() + step * 20),
                     QString::number(grab_at.y() + step * 10)});
        }
        xdotool({"mouseup", "1"});
        xdotool({"keyup", "alt"});
        QTRY_VERIFY_WITH_TIMEOUT(geometry_of(display).topLeft() == shown.topLeft() + QPoint(100, 50), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            matching_pixels(grab_screen(), geometry_of(display), area, 2) > samples(area) * 9 / 10, 10000);
        screenshot_root("magnifier_moved.png");
        const QString settings_file = f.dir.paths().DATA_DIR + "/hud_magnifier.json";
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(settings_file), 5000);
        QFile sf(settings_file);
        QVERIFY(sf.open(QIODevice::ReadOnly));
        const QJsonObject saved = QJsonDocument::fromJson(sf.readAll()).object();
        QCOMPARE(saved["area"].toObject()["x"].toInt(), area.x());
        QCOMPARE(saved["area"].toObject()["w"].toInt(), area.width());

        // "돋보기 끄기": the process is gone.
        t->btn_magnifier_toggle->click();
        QTRY_VERIFY(running(c->program_path()).isEmpty());
        QVERIFY(CFG["magnifier_start_enabled"] == Json(false));
    }

    // No game yet: nothing shows and the program waits. The game comes: the
    // area shows; the game goes behind another window: it hides, and comes
    // back with the game. Ctrl-drag moves it; a corner drag with Ctrl
    // resizes it and the enlargement follows; a selection without size
    // leaves the stored area as it was.
    void waits_for_the_game_follows_it_and_takes_ctrl_drags() {
        const QRect area(160, 120, 120, 40);
        MagnifierRun magnifier(R"({"area":{"x":160,"y":120,"w":120,"h":40},"zoom":2.0})");
        QVERIFY(magnifier.running());
        QTest::qWait(1500);
        QVERIFY(magnifier.running());
        QVERIFY(magnifier.shown_display().isEmpty());

        GameClientProcess game({"--pattern", "--geometry", QString::number(GAME_X), QString::number(GAME_Y),
                                QString::number(GAME_W), QString::number(GAME_H)});
        QVERIFY(game.ready());
        QVERIFY(xdotool({"windowactivate", "--sync", QString::number(game.window())}));
        const QString display = magnifier.wait_for_display();
        QVERIFY2(!display.isEmpty(), "no display once the game came");
        QTRY_VERIFY_WITH_TIMEOUT(shows_area(display, area, 2), 10000);
        screenshot_root("magnifier_game_came.png");

        // Another window in front: hidden; the game back: shown.
        QWidget other;
        other.setWindowTitle("다른 창");
        other.setGeometry(20, 20, 200, 120);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QVERIFY(xdotool({"windowactivate", "--sync", QString::number(other.winId())}));
        QTRY_VERIFY_WITH_TIMEOUT(magnifier.shown_display().isEmpty(), 10000);
        screenshot_root("magnifier_game_behind.png");
        QVERIFY(xdotool({"windowactivate", "--sync", QString::number(game.window())}));
        QTRY_VERIFY_WITH_TIMEOUT(!magnifier.shown_display().isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shows_area(display, area, 2), 10000);

        // Ctrl-drag moves it, kept relative to the game.
        QRect shown = geometry_of(display);
        drag_with("ctrl", shown.center(), QPoint(-100, 60));
        QTRY_VERIFY_WITH_TIMEOUT(geometry_of(display).topLeft() == shown.topLeft() + QPoint(-100, 60), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shows_area(display, area, 2), 10000);
        auto client = platform::desktop().client_rect_on_screen(game.window());
        QVERIFY(client);
        const QPoint offset = shown.topLeft() + QPoint(-100, 60) - QPoint(client->x, client->y);
        QTRY_COMPARE_WITH_TIMEOUT(magnifier.settings()["display"].toObject()["dx"].toInt(), offset.x(), 5000);
        QCOMPARE(magnifier.settings()["display"].toObject()["dy"].toInt(), offset.y());

        // The game moves: the display keeps its place beside it.
        QVERIFY(xdotool({"windowmove", "--sync", QString::number(game.window()), "420", "260"}));
        QTRY_VERIFY_WITH_TIMEOUT((client = platform::desktop().client_rect_on_screen(game.window())) &&
                                     client->x > GAME_X + 50,
                                 10000);
        QTRY_COMPARE_WITH_TIMEOUT(geometry_of(display).topLeft(), QPoint(client->x, client->y) + offset, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shows_area(display, area, 2), 10000);
        screenshot_root("magnifier_followed.png");

        // The lower-right corner with Ctrl: 240 -> 360 pixels wide is 3x.
        shown = geometry_of(display);
        drag_with("ctrl", shown.topLeft() + QPoint(shown.width() - 4, shown.height() - 4), QPoint(120, 10));
        QTRY_VERIFY_WITH_TIMEOUT(geometry_of(display).size() == area.size() * 3, 10000);
        QCOMPARE(geometry_of(display).topLeft(), shown.topLeft());
        QTRY_VERIFY_WITH_TIMEOUT(shows_area(display, area, 3), 10000);
        screenshot_root("magnifier_resized.png");
        QTRY_COMPARE_WITH_TIMEOUT(magnifier.settings()["zoom"].toDouble(), 3.0, 5000);

        // Back to 2x. (Alt with the left button belongs to the window
        // manager on this desktop, which moves the window; the display's own
        // Alt handling is checked on the widget.)
        shown = geometry_of(display);
        drag_with("ctrl", shown.topLeft() + QPoint(shown.width() - 4, shown.height() - 4), QPoint(-120, 0));
        QTRY_VERIFY_WITH_TIMEOUT(geometry_of(display).size() == area.size() * 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shows_area(display, area, 2), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(magnifier.settings()["zoom"].toDouble(), 2.0, 5000);

        // A click without a drag on the selection layer changes nothing.
        const QByteArray before = magnifier.settings_file();
        QFile command(magnifier.dir.filePath("hud_magnifier.select"));
        QVERIFY(command.open(QIODevice::WriteOnly));
        command.write("1767225600123");
        command.close();
        QString layer;
        QDeadlineTimer deadline(15000);
        while ((layer = window_named(magnifier.process.processId(), "HUD 돋보기 영역 선택")).isEmpty() &&
               !deadline.hasExpired())
            QTest::qWait(100);
        QVERIFY2(!layer.isEmpty(), "no selection layer");
        const QPoint inside(client->x + 50, client->y + 50);
        xdotool({"mousemove", "--sync", QString::number(inside.x()), QString::number(inside.y())});
        xdotool({"click", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(window_named(magnifier.process.processId(), "HUD 돋보기 영역 선택").isEmpty(), 10000);
        QVERIFY(xdotool({"windowactivate", "--sync", QString::number(game.window())}));
        QTRY_VERIFY_WITH_TIMEOUT(!magnifier.shown_display().isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shows_area(magnifier.shown_display(), area, 2), 10000);
        QCOMPARE(magnifier.settings_file(), before);
        QVERIFY(magnifier.running());
    }

    // The magnifier's reads of a window part: steady reads of the same part,
    // then the window moved, partly off the screen, minimised and gone.
    void region_reads_follow_the_window() {
        GameClientProcess game({"--pattern", "--geometry", QString::number(GAME_X), QString::number(GAME_Y),
                                QString::number(GAME_W), QString::number(GAME_H)});
        QVERIFY(game.ready());
        QVERIFY(xdotool({"windowactivate", "--sync", QString::number(game.window())}));
        auto& desktop = platform::desktop();
        const platform::ScreenRect region{40, 110, 30, 20};
        auto matches = [](const std::optional<QImage>& shot, const QPoint& origin, const QSize& size) {
            if (!shot || shot->size() != size || shot->format() != QImage::Format_RGB32) return false;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    if (shot->pixel(x, y) != (pattern_color(origin.x() + x, origin.y() + y) | 0xff000000u))
                        return false;
            return true;
        };
        std::optional<QImage> first;
        QTRY_VERIFY((first = desktop.capture_client_region(game.window(), region)).has_value());
        QVERIFY(matches(first, QPoint(40, 110), QSize(30, 20)));
        const std::optional<QImage> second = desktop.capture_client_region(game.window(), region);
        QVERIFY(matches(second, QPoint(40, 110), QSize(30, 20)));
        QVERIFY(matches(first, QPoint(40, 110), QSize(30, 20)));  // a frame held is not written over

        // Past the window's edge: only the part inside.
        QVERIFY(matches(desktop.capture_client_region(game.window(), {390, 290, 30, 30}), QPoint(390, 290),
                        QSize(10, 10)));
        QVERIFY(!desktop.capture_client_region(game.window(), {500, 10, 20, 20}));
        QVERIFY(!desktop.capture_client_region(game.window(), {10, 10, 0, 20}));

        // Moved, then partly off the screen (1280 wide): at least what is on
        // screen (a compositing server also keeps the rest).
        QVERIFY(xdotool({"windowmove", "--sync", QString::number(game.window()), "100", "100"}));
        QTRY_VERIFY(matches(desktop.capture_client_region(game.window(), region), QPoint(40, 110), QSize(30, 20)));
        QVERIFY(xdotool({"windowmove", "--sync", QString::number(game.window()), "1200", "100"}));
        QTRY_VERIFY(desktop.client_rect_on_screen(game.window()) &&
                    desktop.client_rect_on_screen(game.window())->x > 1150);
        const int visible = 1280 - desktop.client_rect_on_screen(game.window())->x;
        std::optional<QImage> clipped;
        QTRY_VERIFY((clipped = desktop.capture_client_region(game.window(), {0, 110, 200, 20})) &&
                    clipped->width() >= visible && clipped->width() <= 200 &&
                    matches(clipped, QPoint(0, 110), QSize(clipped->width(), 20)));
        // And back: the whole part again.
        QVERIFY(xdotool({"windowmove", "--sync", QString::number(game.window()), "100", "100"}));
        QTRY_VERIFY(matches(desktop.capture_client_region(game.window(), {0, 110, 200, 20}), QPoint(0, 110),
                            QSize(200, 20)));

        // Minimised: nothing; no such window: nothing.
        QVERIFY(xdotool({"windowminimize", "--sync", QString::number(game.window())}));
        QTRY_VERIFY(!desktop.capture_client_region(game.window(), region));
        QVERIFY(!desktop.capture_client_region(0x7fffff0, region));
        QVERIFY(!desktop.capture_client_region(0, region));
    }

    void main_program_starts_it_when_left_on() {
        for (const bool left_on : {true, false}) {
            const QByteArray config = left_on ? QByteArray() : QByteArray("{\"magnifier_start_enabled\": false}");
            QString program;
            ProgramRun run(config, [&](const QString& base) {
                const QString dir = base + "/resources/hud_magnifier";
                QDir().mkpath(dir);
                program = dir + "/hud_magnifier";
                QFile::copy(built_magnifier(), program);
            });
            QVERIFY(run.started());
            QVERIFY(run.wait_for_window("Velmora"));
            if (left_on) {
                QTRY_VERIFY_WITH_TIMEOUT(running(program).size() == 1, 10000);
                const QMap<QString, QString> env = environment_of(running(program).first());
                QCOMPARE(QDir(env.value("VELMORA_DATA_DIR")).canonicalPath(),
                         QDir(QFileInfo(program).absolutePath() + "/../../data").canonicalPath());
            } else {
                QTest::qWait(1500);
                QVERIFY(running(program).isEmpty());
            }
            run.process().terminate();
            run.process().waitForFinished(5000);
            if (run.process().state() != QProcess::NotRunning) run.process().kill();
            for (qint64 pid : running(program)) QProcess::execute("kill", {"-9", QString::number(pid)});
        }
    }
    // The main program killed outright while the optimizer and the magnifier
    // run: both helpers see it gone and end within 3 seconds, the assigner
    // having put the (stand-in) power profile back; the next start runs
    // exactly one of each.
    void helpers_end_with_a_killed_program_and_start_once_again() {
        StandInPowerTool tool(QStringLiteral("power-saver"));
        QString magnifier, assigner;
        ProgramRun run("{\"optimizer_start_enabled\": true, \"magnifier_start_enabled\": true}",
                       [&](const QString& base) {
                           QDir().mkpath(base + "/resources/hud_magnifier");
                           QDir().mkpath(base + "/resources/optimizer_helper");
                           magnifier = base + "/resources/hud_magnifier/hud_magnifier";
                           assigner = base + "/resources/optimizer_helper/ragexe_cpu_assigner";
                           QFile::copy(built_magnifier(), magnifier);
                           QFile::copy(built_assigner(), assigner);
                       });
        QVERIFY(run.started());
        // What broke "one of each" last, with the command lines, for the failure message.
        QString odd;
        auto describe = [](const QList<qint64>& pids) {
            QStringList lines;
            for (qint64 pid : pids) {
                QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
                lines << QString::number(pid) + ":" +
                             (f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().replace('\0', ' ')) : "?");
            }
            return lines.join(" | ");
        };
        auto one_of_each = [&] {
            const QList<qint64> m = running(magnifier), a = running(assigner);
            if (m.size() == 1 && a.size() == 1) return true;
            if (m.size() > 1 || a.size() > 1) odd = "magnifiers [" + describe(m) + "], assigners [" + describe(a) + "]";
            return false;
        };
        auto counts = [&] {
            return QStringLiteral("magnifiers %1, assigners %2; last seen twice: %3")
                .arg(running(magnifier).size())
                .arg(running(assigner).size())
                .arg(odd);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(one_of_each(), qPrintable(counts()), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(tool.profile(), QStringLiteral("performance"), 20000);

        ::kill(pid_t(run.process().processId()), SIGKILL);
        QElapsedTimer since_kill;
        since_kill.start();
        QVERIFY(run.process().waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(running(magnifier).isEmpty() && running(assigner).isEmpty(), 3000);
        qInfo("both helpers gone %lld ms after the kill", since_kill.elapsed());
        QCOMPARE(tool.profile(), QStringLiteral("power-saver"));
        QVERIFY(!QFile::exists(QFileInfo(assigner).absolutePath() + "/../../data/backup/optimizer_power_backup.json"));

        QVERIFY(run.start_again());
        QTRY_VERIFY2_WITH_TIMEOUT(one_of_each(), qPrintable(counts()), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(tool.profile(), QStringLiteral("performance"), 20000);
        QVERIFY2(one_of_each(), qPrintable(counts()));  // still one each once the new assigner has ticked
        run.process().terminate();
        run.process().waitForFinished(10000);
        if (run.process().state() != QProcess::NotRunning) run.process().kill();
        QTRY_VERIFY_WITH_TIMEOUT(running(magnifier).isEmpty() && running(assigner).isEmpty(), 10000);
        QCOMPARE(tool.profile(), QStringLiteral("power-saver"));
    }
};

QTEST_MAIN(X11MagnifierTest)
#include "x11_magnifier_test.moc"
