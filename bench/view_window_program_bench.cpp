// The real program (build/bin/velmora) measured from outside on a real X
// server (run inside scripts/x11-session.sh) with the view window over the
// stand-in game client:
//  cpu SECONDS   - the program's CPU share from /proc/<pid>/stat over SECONDS
//                  with 0, 10 and 30 running hotkey cards, and its RSS;
//  latency       - from an XTest key press in the game to the new card's
//                  pixels in the view window, 50 presses (p50/p90/p99).
// VELMORA_BENCH_WRAP (for example "valgrind --tool=callgrind") starts the
// program under that command; VELMORA_BENCH_CARDS limits cpu to one count
// and VELMORA_BENCH_BINDINGS binds that many hotkeys (default: one per card);
// VELMORA_BENCH_SMAPS=PREFIX keeps the program's /proc smaps as PREFIX<cards>;
// VELMORA_BENCH_ATTACH (for example "strace -c -f -o FILE -p") runs that
// command with the program's pid appended over the measured stretch.
#include "bench_program.h"
#include "game_client_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using velmora::testing::GameClientProcess;

namespace {

using namespace velmora::bench;
using FakeKeys = FakeInput;

QByteArray config(int keys, int duration) { return program_config(keys, duration); }

void press(FakeKeys& keys, const char* key) { keys.press(key); }

// Starts the program with `cards` hotkey bindings, presses each in the game.
struct Scene {
    Scene(GameClientProcess& game, FakeKeys& keys, int cards, int duration, int presses)
        : program(config(std::max(cards, 1), duration)) {
        settings = program.window("^Velmora  v");
        if (!settings || !activate(game.window())) return;
        QTest::qWait(1500);
        for (int i = 0; i < presses; ++i) press(keys, BENCH_KEYS[i]);
        view = program.window("뷰창$", 10000);
        ok = presses == 0 || view != 0;
    }
    Program program;
    quint64 settings = 0;
    quint64 view = 0;
    bool ok = false;
};

int cpu(GameClientProcess& game, FakeKeys& keys, int seconds) {
    QList<int> counts{0, 10, 30};
    if (qEnvironmentVariableIsSet("VELMORA_BENCH_CARDS"))
        counts = {qEnvironmentVariableIntValue("VELMORA_BENCH_CARDS")};
    for (int cards : counts) {
        const int bindings = qEnvironmentVariableIsSet("VELMORA_BENCH_BINDINGS")
                                 ? qEnvironmentVariableIntValue("VELMORA_BENCH_BINDINGS")
                                 : cards;
        Scene scene(game, keys, std::max(cards, bindings), 3600, cards);
        if (!scene.ok) {
            std::printf("%d cards: the program did not come up\n", cards);
            continue;
        }
        xdotool({"mousemove", "5", "795"});  // the pointer away from every card
        QTest::qWait(2000);
        const bool profiled = qEnvironmentVariable("VELMORA_BENCH_WRAP").contains("callgrind");
        // Under callgrind only the measured stretch counts.
        if (profiled) QProcess::execute("callgrind_control", {"-z", QString::number(scene.program.pid())});
        QProcess attached;
        if (qEnvironmentVariableIsSet("VELMORA_BENCH_ATTACH")) {
            QStringList cmd = qEnvironmentVariable("VELMORA_BENCH_ATTACH").split(' ', Qt::SkipEmptyParts);
            cmd << QString::number(scene.program.pid());
            attached.setProcessChannelMode(QProcess::ForwardedChannels);
            attached.start(cmd.takeFirst(), cmd);
            attached.waitForStarted(5000);
            QTest::qWait(500);
        }
        const QString load_before = loadavg();
        const auto split0 = cpu_split(scene.program.pid());
        const auto threads0 = thread_cpu(scene.program.pid());
        QElapsedTimer wall;
        wall.start();
        long rss = 0;
        while (wall.elapsed() < seconds * 1000) {
            QTest::qWait(500);
            rss = std::max(rss, rss_kib(scene.program.pid()));
        }
        const auto split1 = cpu_split(scene.program.pid());
        const double secs = wall.elapsed() / 1000.0;
        const double user = 100.0 * (split1.first - split0.first) / secs;
        const double sys = 100.0 * (split1.second - split0.second) / secs;
        const double share = user + sys;
        QStringList per_thread;
        const auto threads1 = thread_cpu(scene.program.pid());
        for (auto it = threads1.begin(); it != threads1.end(); ++it) {
            const double d = 100.0 * (it.value() - threads0.value(it.key())) / secs;
            if (d >= 0.05) per_thread << QStringLiteral("%1 %2").arg(it.key()).arg(d, 0, 'f', 2);
        }
        if (profiled) QProcess::execute("callgrind_control", {"-d", QString::number(scene.program.pid())});
        if (attached.state() != QProcess::NotRunning) {
            attached.terminate();
            attached.waitForFinished(10000);
        }
        // VELMORA_BENCH_SMAPS=PREFIX keeps the program's memory map as PREFIX<cards>.
        if (qEnvironmentVariableIsSet("VELMORA_BENCH_SMAPS")) {
            QFile in(QStringLiteral("/proc/%1/smaps").arg(scene.program.pid()));
            QFile out(qEnvironmentVariable("VELMORA_BENCH_SMAPS") + QString::number(cards));
            if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) out.write(in.readAll());
        }
        std::printf("view window over the game, %2d running hotkey cards, %d s: CPU %.2f %% of one "
                    "core (user %.2f, system %.2f), RSS %ld KiB (max) [load %s -> %s]\n",
                    cards, seconds, share, user, sys, rss, qPrintable(load_before), qPrintable(loadavg()));
        std::printf("    by thread: %s\n", qPrintable(per_thread.join(", ")));
        std::fflush(stdout);
    }
    return 0;
}

QImage grab(Display* d, Window w, const QRect& r) {
    XImage* img = XGetImage(d, w, r.x(), r.y(), r.width(), r.height(), AllPlanes, ZPixmap);
    if (!img) return {};
    QImage out(r.size(), QImage::Format_ARGB32);
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) out.setPixel(x, y, XGetPixel(img, x, y));
    XDestroyImage(img);
    return out;
}

QRect window_size(Display* d, Window w) {
    Window root;
    int x, y;
    unsigned width = 0, height = 0, border, depth;
    if (!XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth)) return {};
    return QRect(0, 0, int(width), int(height));
}

// Some pixel of the strip the window grew by is drawn (not fully transparent).
bool strip_drawn(Display* d, Window w, const QRect& before, const QRect& now) {
    QRect strip = now.width() > before.width()
                      ? QRect(before.width(), 0, now.width() - before.width(), now.height())
                      : QRect(0, before.height(), now.width(), now.height() - before.height());
    strip = strip.intersected(now);
    if (strip.isEmpty()) return false;
    const QImage img = grab(d, w, strip);
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            if (qAlpha(img.pixel(x, y)) > 0 && (img.pixel(x, y) & 0xffffff) != 0) return true;
    return false;
}

int latency(GameClientProcess& game, FakeKeys& keys) {
    // One long card keeps the view window up; the measured key's card lasts
    // one second and is gone again before the next press.
    QByteArray cfg = config(2, 1);
    cfg.replace(R"("name": "버프1", "icon": "", "duration": 1)",
                R"("name": "버프1", "icon": "", "duration": 3600)");
    Program program(cfg);
    if (!program.window("^Velmora  v") || !activate(game.window())) {
        std::printf("key press to card: the program or the game did not come up\n");
        return 0;
    }
    QTest::qWait(1500);
    press(keys, "F1");
    const quint64 view = program.window("뷰창$", 10000);
    if (!view) {
        std::printf("key press to card: the view window did not come up\n");
        return 0;
    }
    Display* d = keys.display();
    const QString load_before = loadavg();
    QList<double> ms;
    int missed = 0;
    for (int i = 0; i < 50; ++i) {
        QTest::qWait(300);
        const QRect before = window_size(d, view);
        QElapsedTimer t;
        t.start();
        keys.key("F2", true);
        bool seen = false;
        while (t.elapsed() < 2000) {
            const QRect now = window_size(d, view);
            if (now.width() * now.height() > before.width() * before.height() &&
                strip_drawn(d, view, before, now)) {
                seen = true;
                break;
            }
            usleep(500);
        }
        const double elapsed = t.nsecsElapsed() / 1e6;
        keys.key("F2", false);
        if (seen) ms << elapsed; else ++missed;
        // Until the one-second card is gone again.
        QElapsedTimer gone;
        gone.start();
        while (gone.elapsed() < 5000 && window_size(d, view).height() * window_size(d, view).width() >
                                            before.width() * before.height())
            QTest::qWait(50);
    }
    if (ms.isEmpty()) {
        std::printf("key press to card: no sample (missed %d)\n", missed);
        return 0;
    }
    std::sort(ms.begin(), ms.end());
    auto pct = [&](int p) { return ms[std::min<qsizetype>(ms.size() - 1, (ms.size() * p) / 100)]; };
    std::printf("key press to card drawn, %lld presses: p50 %.1f ms, p90 %.1f ms, p99 %.1f ms, max "
                "%.1f ms (missed %d) [load %s -> %s]\n",
                static_cast<long long>(ms.size()), pct(50), pct(90), pct(99), ms.last(), missed,
                qPrintable(load_before), qPrintable(loadavg()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString mode = argc > 1 ? argv[1] : "cpu";
    const int seconds = argc > 2 ? atoi(argv[2]) : 30;
    if (QGuiApplication::platformName() != "xcb") {
        std::fprintf(stderr, "needs an X server (run inside scripts/x11-session.sh)\n");
        return 0;
    }
    FakeKeys keys;
    if (!keys.available()) {
        std::fprintf(stderr, "needs the XTest extension (libXtst.so.6)\n");
        return 0;
    }
    GameClientProcess game;
    if (!game.ready()) {
        std::fprintf(stderr, "the stand-in game client did not start\n");
        return 0;
    }
    return mode == "latency" ? latency(game, keys) : cpu(game, keys, seconds);
}
