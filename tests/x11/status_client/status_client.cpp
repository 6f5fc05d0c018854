// Second stand-in game client for the X11 tests, built as "Ragexe.exe" in its
// own folder: a window of class "Ragnarok" that shows the game's basic status
// window drawn with the shipped digit glyphs. It prints "ready <window>" once
// on screen, then obeys one command per line on stdin and answers "ok":
//   close | open               hide or show the status window
//   set <key> <value>          name, job, hp, sp, ap (e.g. 1234/5678, "-" for
//                              none), lv (99/70), wt (1200/5000), zeny,
//                              scale (1|2), at (x,y: the window's corner)
// Options: --resources DIR (digit images), --geometry X Y W H.
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QStringList>

#include <sys/select.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "support/status_window_painter.h"

// X headers last: they define macros (None, Bool, Status) that Qt headers use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using velmora::testing::StatusWindowContent;
using velmora::testing::StatusWindowPainter;

namespace {

struct Scene {
    StatusWindowContent content;
    bool open = true;
    int scale = 1;
    QPoint at{40, 60};
};

void split_pair(const QString& value, QString& a, QString& b) {
    const QStringList parts = value.split(QLatin1Char('/'));
    a = value == QLatin1String("-") ? QString() : parts.value(0);
    b = value == QLatin1String("-") ? QString() : parts.value(1);
}

bool apply(Scene& scene, const QString& line) {
    const QString cmd = line.section(QLatin1Char(' '), 0, 0);
    if (cmd == QLatin1String("close")) return scene.open = false, true;
    if (cmd == QLatin1String("open")) return scene.open = true, true;
    if (cmd != QLatin1String("set")) return false;
    const QString key = line.section(QLatin1Char(' '), 1, 1);
    const QString value = line.section(QLatin1Char(' '), 2);
    StatusWindowContent& c = scene.content;
    if (key == "name") c.name = value;
    else if (key == "job") c.job = value;
    else if (key == "hp") split_pair(value, c.hp_cur, c.hp_max);
    else if (key == "sp") split_pair(value, c.sp_cur, c.sp_max);
    else if (key == "ap") split_pair(value, c.ap_cur, c.ap_max);
    else if (key == "lv") split_pair(value, c.base_lv, c.job_lv);
    else if (key == "wt") c.wt = value;
    else if (key == "zeny") c.zeny = value;
    else if (key == "scale") scene.scale = value.toInt() == 2 ? 2 : 1;
    else if (key == "at") scene.at = QPoint(value.section(',', 0, 0).toInt(), value.section(',', 1, 1).toInt());
    else return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Text is drawn into images only; the window itself is plain Xlib.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString resources;
    int x = 300, y = 150, w = 640, h = 480;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--resources") && i + 1 < argc) resources = argv[++i];
        if (!std::strcmp(argv[i], "--geometry") && i + 4 < argc) {
            x = std::atoi(argv[i + 1]);
            y = std::atoi(argv[i + 2]);
            w = std::atoi(argv[i + 3]);
            h = std::atoi(argv[i + 4]);
            i += 4;
        }
    }
    const StatusWindowPainter painter(resources);
    if (!painter.ok()) {
        std::fprintf(stderr, "digit images missing under %s\n", qPrintable(resources));
        return 1;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    const int screen = DefaultScreen(d);
    const Window game = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, w, h, 0, 0, 0);
    XClassHint hint;
    hint.res_name = const_cast<char*>("ragexe");
    hint.res_class = const_cast<char*>("Ragnarok");
    XSetClassHint(d, game, &hint);
    XStoreName(d, game, "Ragnarok");
    const long pid = getpid();
    XChangeProperty(d, game, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XSizeHints size{};
    size.flags = PPosition | PSize;
    size.x = x;
    size.y = y;
    size.width = w;
    size.height = h;
    XSetWMNormalHints(d, game, &size);
    XSelectInput(d, game, ExposureMask | StructureNotifyMask);
    const GC gc = XCreateGC(d, game, 0, nullptr);
    XMapWindow(d, game);

    Scene scene;
    QImage canvas(w, h, QImage::Format_RGB32);
    const auto render = [&] {
        StatusWindowPainter::draw_scenery(canvas);
        if (scene.open) painter.draw(canvas, scene.at, scene.scale, scene.content);
        XImage* image = XCreateImage(d, DefaultVisual(d, screen), unsigned(DefaultDepth(d, screen)),
                                     ZPixmap, 0, reinterpret_cast<char*>(canvas.bits()), unsigned(w),
                                     unsigned(h), 32, int(canvas.bytesPerLine()));
        XPutImage(d, game, gc, image, 0, 0, 0, 0, unsigned(w), unsigned(h));
        image->data = nullptr;  // the canvas owns the pixels
        XDestroyImage(image);
        XSync(d, False);
    };

    bool announced = false;
    std::string pending;
    for (;;) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify && !announced) {
                render();
                announced = true;
                std::printf("ready %lu 0\n", game);
                std::fflush(stdout);
            } else if (e.type == Expose && e.xexpose.count == 0) {
                render();
            }
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(d), &fds);
        FD_SET(0, &fds);
        timeval tv{0, 200000};
        if (select(ConnectionNumber(d) + 1, &fds, nullptr, nullptr, &tv) <= 0) continue;
        if (!FD_ISSET(0, &fds)) continue;
        char buffer[512];
        const ssize_t n = read(0, buffer, sizeof buffer);
        if (n <= 0) return 0;  // the test is gone
        pending.append(buffer, size_t(n));
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            const QString line = QString::fromUtf8(pending.substr(0, nl)).trimmed();
            pending.erase(0, nl + 1);
            const bool ok = apply(scene, line);
            render();
            std::printf(ok ? "ok\n" : "error\n");
            std::fflush(stdout);
        }
    }
}
