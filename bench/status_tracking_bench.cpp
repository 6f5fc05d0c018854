// What the status component costs while it tracks a game window: the time of
// one capture-and-read step against a stand-in game filling the X server's
// screen (the session's size, VELMORA_X11_SCREEN), the X server's CPU beside ours,
// and the process's CPU share with the capture timer running, with the game in
// front and with another window in front. Run inside scripts/x11-session.sh.
//   status_tracking_bench [seconds per phase, default 10]
#include <QApplication>
#include <QScreen>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "bench_program.h"
#include "digit_templates.h"
#include "platform/desktop.h"
#include "status_client_process.h"
#include "status_tracker.h"
#include "support/screenshots.h"

using namespace velmora;
using namespace velmora::status_embed;

namespace {

double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double cpu_seconds() {
    QFile f("/proc/self/stat");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(')').last().trimmed().split(' ');
    return (parts.value(11).toDouble() + parts.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

bool activate(quint64 window) {
    for (int i = 0; i < 40; ++i) {
        testing::xdotool({"windowactivate", "--sync", QString::number(window)});
        if (platform::desktop().foreground_window() == window) return true;
        QTest::qWait(50);
    }
    return false;
}

// CPU share of one core over `seconds` of the event loop, and the captures made.
void measure(const char* label, StatusTracker& tracker, int seconds) {
    QSignalSpy reads(&tracker, &StatusTracker::readout_changed);
    const double cpu0 = cpu_seconds();
    QElapsedTimer wall;
    wall.start();
    // A plain event loop: QTest::qWait would poll and cost CPU of its own.
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = cpu_seconds() - cpu0;
    std::printf("%s: CPU %.2f %% of one core over %d s, %lld captures\n", label,
                100.0 * cpu / (wall.elapsed() / 1000.0), seconds, (long long)reads.count());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? qMax(1, atoi(argv[1])) : 10;
    if (!qEnvironmentVariableIsSet("VELMORA_BIN_DIR"))
        qputenv("VELMORA_BIN_DIR", QDir(QCoreApplication::applicationDirPath()).filePath("../bin").toUtf8());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    testing::StatusClientProcess game({"--geometry", "0", "0", QString::number(screen.width()),
                                       QString::number(screen.height())});
    if (!game.ready() || !activate(game.window())) {
        std::fprintf(stderr, "the stand-in game did not start\n");
        return 1;
    }
    const QDir res(QDir(qEnvironmentVariable("VELMORA_BIN_DIR")).filePath("resources"));
    StatusTracker tracker(&platform::desktop(), nullptr);
    tracker.set_templates(read_digit_templates(res.filePath("templates")),
                          read_digit_templates(res.filePath("templates_wt")));

    // One step, timed directly.
    constexpr int STEPS = 200;
    tracker.tick();
    QElapsedTimer t;
    t.start();
    double cpu0 = thread_cpu_ms();
    for (int i = 0; i < STEPS; ++i) tracker.tick();
    const double step_ms = double(t.nsecsElapsed()) / 1e6 / STEPS;
    const double step_cpu = (thread_cpu_ms() - cpu0) / STEPS;
    std::printf("one capture+read of the box in %dx%d: %.3f ms wall, %.3f ms CPU (readout %s, hp %s); at %d ms "
                "per capture that is %.2f %% of one core\n",
                screen.width(), screen.height(), step_ms, step_cpu, tracker.readout().found ? "found" : "LOST",
                qPrintable(tracker.readout().hp), StatusTracker::CAPTURE_INTERVAL_MS,
                100.0 * step_cpu / StatusTracker::CAPTURE_INTERVAL_MS);

    // The status window lost: every capture searches the whole client area.
    // Searched at every LOST_SEARCH_TICKS-th tick: the share is per search period.
    game.command("close");
    constexpr int SEARCHES = 50;
    const qint64 xpid = velmora::bench::x_server_pid();
    const double x0 = velmora::bench::cpu_seconds(xpid);
    t.restart();
    cpu0 = thread_cpu_ms();
    for (int i = 0; i < SEARCHES * StatusTracker::LOST_SEARCH_TICKS; ++i) tracker.tick();
    const double search_ms = double(t.nsecsElapsed()) / 1e6 / SEARCHES;
    const double search_cpu = (thread_cpu_ms() - cpu0) / SEARCHES;
    const double search_x = (velmora::bench::cpu_seconds(xpid) - x0) * 1e3 / SEARCHES;
    const double period = StatusTracker::CAPTURE_INTERVAL_MS * StatusTracker::LOST_SEARCH_TICKS;
    std::printf("one capture+full search of %dx%d (status window closed, readout %s): %.3f ms wall, "
                "%.3f ms CPU + %.3f ms X server = %.2f %% of one core at one search per %.0f ms\n",
                screen.width(), screen.height(), tracker.readout().found ? "FOUND" : "lost",
                search_ms, search_cpu, search_x, 100.0 * (search_cpu + search_x) / period, period);
    game.command("open");

    tracker.start();
    measure("tracking, game in front", tracker, seconds);

    QWidget other;
    other.setWindowTitle("other");
    other.resize(300, 200);
    other.show();
    QTest::qWaitForWindowExposed(&other);
    activate(quint64(other.winId()));
    measure("tracking, another window in front", tracker, seconds);
    return 0;
}
