// The cursor highlight on a real X server (run inside scripts/x11-session.sh)
// with the stand-in game client:
//  cpu SECONDS - this process's CPU share (from /proc) over SECONDS each with
//                the highlight off, the pointer still over the game, the
//                pointer moving over it, and the game not in front;
//  delay       - from the pointer reaching a new place (as the X server
//                reports it) to the layer painting the ring there, 100 moves.
#include "base/app_paths.h"
#include "config/config_owner.h"
#include "config/config_defaults.h"
#include "cursor_overlay/cursor_highlight_overlay.h"
#include "game_client_process.h"
#include "platform/desktop.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

#include <X11/Xlib.h>

using namespace velmora;

namespace {

double cpu_seconds() {
    QFile f("/proc/self/stat");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(')').last().trimmed().split(' ');
    return (parts.value(11).toDouble() + parts.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

void activate(quint64 window) {
    for (int i = 0; i < 20; ++i) {
        QProcess::execute("xdotool", {"windowactivate", "--sync", QString::number(window)});
        if (platform::desktop().foreground_window() == window) return;
        QTest::qWait(50);
    }
}

// Pointer moves as a mouse makes them. xdotool warps the pointer, which the X
// server reports to nobody as motion; the XTest extension's fake motion goes
// through the input path like a real device. Loaded at run time so the build
// needs no XTest development files.
class FakeMouse {
  public:
    FakeMouse() {
        lib_ = dlopen("libXtst.so.6", RTLD_NOW);
        if (lib_) motion_ = reinterpret_cast<Motion>(dlsym(lib_, "XTestFakeMotionEvent"));
        display_ = XOpenDisplay(nullptr);
    }
    ~FakeMouse() {
        if (display_) XCloseDisplay(display_);
        if (lib_) dlclose(lib_);
    }
    bool available() const { return motion_ && display_; }
    void move(const QPoint& p) {
        if (available()) {
            motion_(display_, -1, p.x(), p.y(), 0);
            XFlush(display_);
        } else {
            QProcess::execute("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y())});
        }
    }

  private:
    using Motion = int (*)(Display*, int, int, int, unsigned long);
    void* lib_ = nullptr;
    Motion motion_ = nullptr;
    Display* display_ = nullptr;
};

FakeMouse& mouse() {
    static FakeMouse m;
    return m;
}

void move_pointer(const QPoint& p) { mouse().move(p); }

double cpu_share(int seconds) {
    QTest::qWait(500);
    const double cpu0 = cpu_seconds();
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < seconds * 1000) QTest::qWait(200);
    return 100.0 * (cpu_seconds() - cpu0) / (wall.elapsed() / 1000.0);
}

// Moves the pointer in a small zigzag every 10 ms while running.
double cpu_share_moving(const QPoint& centre, int seconds) {
    QTimer timer;
    int i = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        move_pointer(centre + QPoint((i % 40) - 20, ((i / 40) % 2) ? 10 : -10));
        ++i;
    });
    timer.start(10);
    return cpu_share(seconds);
}

class PaintProbe : public QObject {
  public:
    explicit PaintProbe(CursorHighlightOverlay* layer) : layer_(layer) {
        layer->installEventFilter(this);
    }
    QPoint last_painted = CURSOR_NO_POINTER;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) last_painted = layer_->cursor_position();
        return false;
    }

  private:
    CursorHighlightOverlay* layer_;
};

int cpu(CursorHighlightOverlay& layer, quint64 game, const QRect& client, int seconds) {
    const QPoint centre = client.center();
    QWidget other;
    other.setWindowTitle("other");
    other.setGeometry(20, 20, 200, 150);

    activate(game);
    move_pointer(centre);
    layer.set_enabled(false);
    const double off = cpu_share(seconds);
    layer.set_enabled(true);
    const double still = cpu_share(seconds);
    const double moving = cpu_share_moving(centre, seconds);
    move_pointer(centre);
    other.show();
    QTest::qWaitForWindowExposed(&other);
    activate(other.winId());
    const double away = cpu_share(seconds);
    std::printf("cursor highlight CPU over %d s each (%% of one core): off %.2f, still over the game "
                "%.2f, moving over the game %.2f, game not in front %.2f; still - off = %.2f\n",
                seconds, off, still, moving, away, still - off);
    return 0;
}

int delay(CursorHighlightOverlay& layer, quint64 game, const QRect& client) {
    PaintProbe probe(&layer);
    activate(game);
    layer.set_enabled(true);
    const QPoint centre = client.center();
    move_pointer(centre);
    QTest::qWait(300);
    QList<double> ms;
    int missed = 0;
    for (int i = 0; i < 100; ++i) {
        const QPoint target = centre + QPoint((i % 2) ? 30 : -30, (i % 7) - 3);
        const QPoint relative = target - client.topLeft();
        QElapsedTimer t;
        t.start();
        move_pointer(target);
        qint64 moved_ns = -1;
        while (t.elapsed() < 2000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (moved_ns < 0) {
                const auto p = platform::desktop().cursor_pos();
                if (p && QPoint(p->x, p->y) == target) moved_ns = t.nsecsElapsed();
            }
            if (probe.last_painted == relative && moved_ns >= 0) break;
        }
        if (probe.last_painted != relative || moved_ns < 0) {
            ++missed;
            continue;
        }
        ms << (t.nsecsElapsed() - moved_ns) / 1e6;
        QTest::qWait(20);
    }
    if (ms.isEmpty()) {
        std::printf("pointer move to ring drawn: no sample (missed %d)\n", missed);
        return 0;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%s", mouse().available() ? "" : "(XTest missing: moves by warping) ");
    std::printf("pointer move to ring drawn, %lld moves: p50 %.1f ms, p90 %.1f ms, max %.1f ms "
                "(missed %d)\n",
                static_cast<long long>(ms.size()), ms[ms.size() / 2],
                ms[std::min<qsizetype>(ms.size() - 1, ms.size() * 9 / 10)], ms.last(), missed);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? argv[1] : "delay";
    const int seconds = argc > 2 ? atoi(argv[2]) : 30;
    if (platform::desktop().name() != "x11") {
        std::fprintf(stderr, "needs an X server (run inside scripts/x11-session.sh)\n");
        return 0;
    }
    QTemporaryDir dir;
    const QString base = dir.filePath("base");
    set_paths(make_app_paths(base, base, false, dir.filePath("base/data")));
    QDir().mkpath(paths().DATA_DIR);
    config().replace(DEFAULT_CFG());
    velmora::testing::GameClientProcess game;
    if (!game.ready()) {
        std::fprintf(stderr, "the stand-in game client did not start\n");
        return 0;
    }
    const auto rect = platform::desktop().client_rect_on_screen(game.window());
    if (!rect) return 0;
    const QRect client(rect->x, rect->y, rect->width, rect->height);
    CursorHighlightOverlay layer;
    layer.set_style(56, 4, QColor(255, 0, 0), 90, false);
    return mode == "cpu" ? cpu(layer, game.window(), client, seconds)
                         : delay(layer, game.window(), client);
}
