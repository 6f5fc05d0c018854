// The real program measured from outside as a player has it, on the X server
// of the session it runs in (scripts/x11-session.sh; the screen size and the
// compositor are the session's). The stand-in game client fills the screen,
// with or without its status window; the pointer moves over it through XTest
// as a mouse moves it. Every figure counts the program's CPU and the X
// server's (Xvfb, and the compositor when VELMORA_COMPOSITOR_PID names one),
// from /proc, each as % of one core.
//   player_bench scenes SECONDS - the scenes below, SECONDS each
//   player_bench startup        - start to the settings window, 5 starts
// VELMORA_BIN_DIR is the program folder measured; VELMORA_PLAYER_SCENES
// (names, comma-separated) measures only those scenes; VELMORA_BENCH_ATTACH
// (for example "perf record -g -o FILE -p") runs that command with the
// program's pid appended over each measured stretch. Each figure is one line
//   ROW <goal> <scene> <program %> <X %> <load average>
// which scripts/bench.sh gathers into one table.
#include "bench_program.h"
#include "status_client_process.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace velmora::bench;
using velmora::testing::StatusClientProcess;

namespace {

struct Share {
    double program = 0;
    double x = 0;
};

qint64 compositor_pid() { return qEnvironmentVariable("VELMORA_COMPOSITOR_PID").toLongLong(); }

double x_cpu_seconds() {
    double s = cpu_seconds(x_server_pid());
    if (const qint64 c = compositor_pid()) s += cpu_seconds(c);
    return s;
}

bool wanted(const char* scene) {
    const QString only = qEnvironmentVariable("VELMORA_PLAYER_SCENES");
    return only.isEmpty() || only.split(',').contains(QLatin1String(scene));
}

// The program's and the X server's share over `seconds`, after a settling
// pause, printed as a row with the load average at its start.
void measure(const char* goal, const char* scene, qint64 pid, int seconds) {
    if (!wanted(scene)) return;
    QTest::qWait(2000);
    QProcess attached;
    if (qEnvironmentVariableIsSet("VELMORA_BENCH_ATTACH")) {
        QStringList cmd =
            qEnvironmentVariable("VELMORA_BENCH_ATTACH").split(' ', Qt::SkipEmptyParts);
        cmd << QString::number(pid);
        attached.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        attached.start(cmd.takeFirst(), cmd);
        attached.waitForStarted(5000);
    }
    const QString load = loadavg();
    const double p0 = cpu_seconds(pid), x0 = x_cpu_seconds();
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < seconds * 1000) QTest::qWait(200);
    const double secs = wall.elapsed() / 1000.0;
    const Share s{100.0 * (cpu_seconds(pid) - p0) / secs, 100.0 * (x_cpu_seconds() - x0) / secs};
    if (attached.state() != QProcess::NotRunning) {
        attached.terminate();
        attached.waitForFinished(20000);
    }
    std::printf("ROW\t%s\t%s\t%.2f\t%.2f\t%s\n", goal, scene, s.program, s.x, qPrintable(load));
    std::fflush(stdout);
}

// Moves the pointer over the client as a player's hand does: a sweep across
// a wide area, 100 moves a second, while it lives.
class MovingPointer {
  public:
    MovingPointer(FakeInput& input, const QRect& client) {
        QObject::connect(&timer_, &QTimer::timeout, [&input, client, this] {
            const int w = client.width() / 2, h = client.height() / 3;
            const int x = i_ % 200, y = (i_ / 200) % 40;
            input.move(client.topLeft() +
                       QPoint(client.width() / 4 + x * w / 200, client.height() / 3 + y * h / 40));
            ++i_;
        });
        timer_.start(10);
    }

  private:
    QTimer timer_;
    int i_ = 0;
};

// The program with `extra` configuration keys and 10 hotkey timers, the
// game in front; nullptr when it did not come up.
struct Scene {
    Scene(StatusClientProcess& game, const QByteArray& extra)
        : program(program_config(10, 3600, extra)) {
        ok = program.window("^Velmora  v") != 0 && activate(game.window());
        QTest::qWait(1500);
    }
    Program program;
    bool ok = false;
};

int scenes(int seconds) {
    FakeInput input;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    StatusClientProcess game({"--geometry", "0", "0", QString::number(screen.width()),
                              QString::number(screen.height())});
    if (!input.available() || !game.ready()) {
        std::fprintf(stderr, "player_bench: needs XTest and the stand-in game client\n");
        return 0;
    }
    const QRect client = screen;
    const QPoint rest = client.topLeft() + QPoint(client.width() / 2, client.height() / 2);
    const auto highlight = [](bool on) {
        return QByteArray(R"("cursor_highlight_enabled": )") + (on ? "true" : "false") + ", ";
    };
    {
        // The highlight off: the idle program, the pointer moving, then the
        // status window found and lost (lost, the automatic pause holds).
        game.command("close");
        Scene s(game, highlight(false));
        if (!s.ok) {
            std::fprintf(stderr, "player_bench: the program did not come up\n");
            return 0;
        }
        input.move(rest);
        measure("3", "idle_nostatus_0cards", s.program.pid(), seconds);
        {
            MovingPointer moving(input, client);
            measure("1", "moving_highlight_off", s.program.pid(), seconds);
        }
        input.move(rest);
        game.command("open");
        measure("2", "status_found", s.program.pid(), seconds);
        game.command("close");
        measure("2", "status_lost", s.program.pid(), seconds);
    }
    if (wanted("idle_nostatus_10cards")) {
        Scene s(game, highlight(false));
        if (!s.ok) return 0;
        input.move(rest);
        for (int i = 0; i < 10; ++i) input.press(BENCH_KEYS[i]);
        measure("3", "idle_nostatus_10cards", s.program.pid(), seconds);
    }
    if (wanted("still_highlight_on") || wanted("moving_highlight_on")) {
        Scene s(game, highlight(true));
        if (!s.ok) return 0;
        input.move(rest);
        measure("1", "still_highlight_on", s.program.pid(), seconds);
        MovingPointer moving(input, client);
        measure("1", "moving_highlight_on", s.program.pid(), seconds);
    }
    return 0;
}

// From the start to the settings window on screen, the longest of 5 starts.
int startup() {
    qint64 longest = 0;
    const QString load = loadavg();
    for (int i = 0; i < 5; ++i) {
        Program program(program_config(10, 3600));
        if (!program.window("^Velmora  v", 20000, 10)) {
            std::fprintf(stderr, "player_bench: the settings window never showed\n");
            return 0;
        }
        longest = std::max(longest, program.since_start_ms());
    }
    std::printf("ROW\t4\tstartup_ms\t%lld\t0\t%s\n", static_cast<long long>(longest),
                qPrintable(load));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (QGuiApplication::platformName() != "xcb") {
        std::fprintf(stderr, "needs an X server (run inside scripts/x11-session.sh)\n");
        return 0;
    }
    const QString mode = argc > 1 ? argv[1] : "scenes";
    return mode == "startup" ? startup() : scenes(argc > 2 ? std::max(1, atoi(argv[2])) : 10);
}
