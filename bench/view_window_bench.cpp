// Two measurements of the view window on a real X server (run inside
// scripts/x11-session.sh):
//  latency  - from `xdotool keydown F1` with the game client in front to the
//             hotkey card existing, over 50 presses (p50/p99);
//  idle     - CPU share and resident memory of this process over N seconds with
//             the view window shown and 10 running cards.
#include "base/app_paths.h"
#include "config/config.h"
#include "config/config_defaults.h"
#include "game_client_process.h"
#include "overlay/overlay.h"
#include "platform/desktop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace velmora;

namespace {

Json hotkey(const char* name, int duration) {
    return Json{{"name", name}, {"icon", ""}, {"duration", duration}, {"alert_sec", 0},
                {"sound", ""}, {"vol", 100}, {"enabled", true}, {"repeat", false}};
}

// Splits after the last ')' because the command name may itself hold spaces or parentheses. Tick
// counts become seconds: at 100 ticks a second, 250 + 50 gives 3.0.
double cpu_seconds() {
    QFile f("/proc/self/stat");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(')').last().trimmed().split(' ');
    // Fields after the command: state is [0]; utime [11], stime [12].
    return (parts.value(11).toDouble() + parts.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

long rss_kib() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

void activate(quint64 window) {
    for (int i = 0; i < 20; ++i) {
        QProcess::execute("xdotool", {"windowactivate", "--sync", QString::number(window)});
        if (platform::desktop().foreground_window() == window) return;
        QTest::qWait(50);
    }
}

int latency(Overlay& overlay, quint64 game_window) {
    CFG["dynamic_buffs"] = Json{{"F1", hotkey("bench", 300)}};
    overlay.rebuild_input_mapping();
    activate(game_window);
    QList<double> ms;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer t;
        t.start();
        // Detached, so the loop below can handle events while xdotool runs; its start-up time is
        // part of the sample.
        QProcess::startDetached("xdotool", {"keydown", "F1"});
        // The card appears through events handled here. A press that brings no card ends after 2 s
        // and still adds a sample, which keeps the list at 50.
        while (!overlay.cards().has_dynamic("F1") && t.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        ms << t.nsecsElapsed() / 1e6;
        QProcess::execute("xdotool", {"keyup", "F1"});
        // A card left over would end the next wait at once.
        overlay.remove_dynamic_by_key("F1");
        QTest::qWait(60);
    }
    std::sort(ms.begin(), ms.end());
    // Indexes 24 and 48 are the 25th and 49th of 50 sorted samples, so they fit only that count.
    std::printf("key press to card, 50 presses: p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                ms[24], ms[48], ms.last());
    return 0;
}

int idle(Overlay& overlay, quint64 game_window, int seconds) {
    Json fixed = Json::array();
    for (int i = 0; i < 10; ++i)
        fixed.push_back(Json{{"id", "c" + std::to_string(i)}, {"show", true}, {"name", "카드"},
                             {"icon", ""}, {"duration", 3600}, {"alert_sec", 0}, {"sound", ""},
                             {"vol", 100}, {"repeat", false}});
    CFG["fixed_buffs"] = fixed;
    overlay.rebuild_fixed_widgets();
    for (FixedBuff* c : overlay.cards().fixed_cards()) c->click_restart();
    activate(game_window);
    // Keeps the cost of building the cards out of the measurement.
    QTest::qWait(1000);
    const double cpu0 = cpu_seconds();
    QElapsedTimer wall;
    wall.start();
    long rss_max = 0;
    // The last 500 ms wait may overrun, so the share uses the measured time: 1.5 CPU seconds in 60
    // s is 2.5 %.
    while (wall.elapsed() < seconds * 1000) {
        QTest::qWait(500);
        rss_max = std::max(rss_max, rss_kib());
    }
    const double cpu = cpu_seconds() - cpu0;
    std::printf("idle %d s, view shown, 10 running cards: CPU %.2f %% of one core, RSS %ld KiB (max)\n",
                seconds, 100.0 * cpu / (wall.elapsed() / 1000.0), rss_max);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QFont::insertSubstitution("Malgun Gothic", "NanumGothic");
    const QString mode = argc > 1 ? argv[1] : "latency";
    const int seconds = argc > 2 ? atoi(argv[2]) : 60;
    if (platform::desktop().name() != "x11") {
        std::fprintf(stderr, "needs an X server (run inside scripts/x11-session.sh)\n");
        return 0;
    }
    // Declared before the overlay and so destroyed after it: the directory outlives the overlay's
    // shutdown.
    QTemporaryDir dir;
    const QString base = dir.filePath("base");
    set_paths(make_app_paths(base, base, false, dir.filePath("base/data")));
    QDir().mkpath(paths().DATA_DIR);
    CFG = DEFAULT_CFG();
    velmora::testing::GameClientProcess game;
    if (!game.ready()) {
        std::fprintf(stderr, "the stand-in game client did not start\n");
        return 0;
    }
    Overlay overlay;
    // Any mode but "idle" runs latency, which takes no seconds.
    return mode == "idle" ? idle(overlay, game.window(), seconds) : latency(overlay, game.window());
}
