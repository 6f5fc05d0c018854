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

const char* const KEYS[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
                            "F11", "F12", "A", "B", "C", "D", "E", "F", "G", "H",
                            "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R"};

QString loadavg() {
    QFile f("/proc/loadavg");
    if (!f.open(QIODevice::ReadOnly)) return "?";
    return QString::fromLatin1(f.readAll()).section(' ', 0, 2);
}

// User and system CPU seconds of a process.
std::pair<double, double> cpu_split(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return {0, 0};
    const QList<QByteArray> parts = f.readAll().split(')').last().trimmed().split(' ');
    const double tick = double(sysconf(_SC_CLK_TCK));
    return {parts.value(11).toDouble() / tick, parts.value(12).toDouble() / tick};
}

long rss_kib(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// CPU seconds per thread name (threads of one name summed).
QMap<QString, double> thread_cpu(qint64 pid) {
    QMap<QString, double> out;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const QString& t : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/%1/task/%2/stat").arg(pid).arg(t));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray all = f.readAll();
        const QString name = QString::fromUtf8(all.mid(all.indexOf('(') + 1, all.lastIndexOf(')') - all.indexOf('(') - 1));
        const QList<QByteArray> parts = all.mid(all.lastIndexOf(')') + 1).trimmed().split(' ');
        out[name] += (parts.value(11).toDouble() + parts.value(12).toDouble()) / tick;
    }
    return out;
}

QString xdotool(const QStringList& args) {
    QProcess p;
    p.start("xdotool", args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Key presses through XTest, as a keyboard makes them; loaded at run time so
// the build needs no XTest development files.
class FakeKeys {
  public:
    FakeKeys() {
        display_ = XOpenDisplay(nullptr);
        lib_ = dlopen("libXtst.so.6", RTLD_NOW);
        if (lib_) key_ = reinterpret_cast<KeyFn>(dlsym(lib_, "XTestFakeKeyEvent"));
    }
    ~FakeKeys() {
        if (display_) XCloseDisplay(display_);
        if (lib_) dlclose(lib_);
    }
    bool available() const { return display_ && key_; }
    Display* display() const { return display_; }
    void send(const char* name, bool down) {
        const QByteArray keysym = qstrlen(name) == 1 ? QByteArray(name).toLower() : QByteArray(name);
        const KeySym sym = XStringToKeysym(keysym.constData());
        key_(display_, XKeysymToKeycode(display_, sym), down, 0);
        XFlush(display_);
    }

  private:
    using KeyFn = int (*)(Display*, unsigned int, int, unsigned long);
    Display* display_ = nullptr;
    void* lib_ = nullptr;
    KeyFn key_ = nullptr;
};

// The program in a throw-away folder of its own with the given configuration.
class Program {
  public:
    explicit Program(const QByteArray& config) {
        const QString base = dir_.filePath("program");
        QDir().mkpath(base + "/data");
        const QString exe = base + "/velmora";
        QFile::copy(QDir(qEnvironmentVariable("VELMORA_BIN_DIR")).filePath("velmora"), exe);
        QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
        QFile f(base + "/data/config.json");
        if (f.open(QIODevice::WriteOnly)) f.write(config);
        f.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");
        env.remove("VELMORA_PLATFORM");
        process_.setProcessEnvironment(env);
        process_.setWorkingDirectory(base);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList wrap = qEnvironmentVariable("VELMORA_BENCH_WRAP").split(' ', Qt::SkipEmptyParts);
        wrap << exe;
        process_.setProgram(wrap.takeFirst());
        process_.setArguments(wrap);
        process_.start();
        process_.waitForStarted(10000);
    }
    ~Program() {
        // A gentle end first so that a profiler writes its output.
        process_.terminate();
        if (!process_.waitForFinished(20000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    qint64 pid() const { return process_.processId(); }
    quint64 window(const QString& pattern, int timeout_ms = 60000) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeout_ms && process_.state() == QProcess::Running) {
            const QString out = xdotool({"search", "--all", "--onlyvisible", "--pid",
                                         QString::number(pid()), "--name", pattern});
            if (!out.isEmpty()) return out.split('\n').first().toULongLong();
            QTest::qWait(200);
        }
        return 0;
    }

  private:
    QTemporaryDir dir_;
    QProcess process_;
};

QByteArray config(int keys, int duration) {
    QByteArray buffs;
    for (int i = 0; i < keys; ++i) {
        if (i) buffs += ", ";
        buffs += QStringLiteral(R"("%1": {"name": "버프%2", "icon": "", "duration": %3, )"
                                R"("alert_sec": 0, "sound": "", "vol": 100, "enabled": true})")
                     .arg(KEYS[i])
                     .arg(i + 1)
                     .arg(duration)
                     .toUtf8();
    }
    return R"({"pos": [500, 260], "dynamic_buffs": {)" + buffs + "}}";
}

bool activate(quint64 window) {
    for (int i = 0; i < 30; ++i) {
        xdotool({"windowactivate", "--sync", QString::number(window)});
        if (xdotool({"getactivewindow"}).toULongLong() == window) return true;
        QTest::qWait(100);
    }
    return false;
}

void press(FakeKeys& keys, const char* key) {
    keys.send(key, true);
    QTest::qWait(120);
    keys.send(key, false);
    QTest::qWait(40);
}

// Starts the program with `cards` hotkey bindings, presses each in the game.
struct Scene {
    Scene(GameClientProcess& game, FakeKeys& keys, int cards, int duration, int presses)
        : program(config(std::max(cards, 1), duration)) {
        settings = program.window("^Velmora  v");
        if (!settings || !activate(game.window())) return;
        QTest::qWait(1500);
        for (int i = 0; i < presses; ++i) press(keys, KEYS[i]);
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
        keys.send("F2", true);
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
        keys.send("F2", false);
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
