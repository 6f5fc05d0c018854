// Stand-in game client for the X11 tests, built as "Ragexe.exe" so that its
// process name is the game's. It opens a window of class "Ragnarok" with a
// child window, prints "ready <window> <child>" and then "click <x> <y>" for
// every button press it receives. Options: --no-pid (no _NET_WM_PID, so the
// pid must come from the X server), --geometry X Y W H, --pattern (fills the
// window with the blocks of pattern_color(), for the magnifier), --animate
// (with --pattern: shifts the blocks under y 100-199 every 40 ms).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The colour of a window pixel in the pattern: 8 x 8 blocks, red by column,
// green by row. Tests compute the same function.
static unsigned long pattern_color(int x, int y, int shift) {
    const int bx = (x / 8 + shift) % 64, by = y / 8;
    return ((bx * 29) % 256) << 16 | ((by * 41) % 256) << 8 | 0x40;
}

static void draw_pattern(Display* d, Window w, GC gc, int width, int height, int y0, int y1, int shift) {
    for (int y = y0; y < y1 && y < height; y += 8)
        for (int x = 0; x < width; x += 8) {
            XSetForeground(d, gc, pattern_color(x, y, y >= 100 && y < 200 ? shift : 0));
            XFillRectangle(d, w, gc, x, y, 8, 8);
        }
}

int main(int argc, char** argv) {
    bool set_pid = true;
    bool pattern = false, animate = false;
    int x = 300, y = 200, w = 400, h = 300;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--no-pid")) set_pid = false;
        if (!std::strcmp(argv[i], "--pattern")) pattern = true;
        if (!std::strcmp(argv[i], "--animate")) animate = true;
        if (!std::strcmp(argv[i], "--geometry") && i + 4 < argc) {
            x = std::atoi(argv[i + 1]);
            y = std::atoi(argv[i + 2]);
            w = std::atoi(argv[i + 3]);
            h = std::atoi(argv[i + 4]);
            i += 4;
        }
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    const Window root = DefaultRootWindow(d);
    const Window game = XCreateSimpleWindow(d, root, x, y, w, h, 0, 0, 0x2050A0);
    const Window child = XCreateSimpleWindow(d, game, 10, 10, 100, 40, 0, 0, 0xE0E0E0);

    XClassHint hint;
    hint.res_name = const_cast<char*>("ragexe");
    hint.res_class = const_cast<char*>("Ragnarok");
    XSetClassHint(d, game, &hint);
    XStoreName(d, game, "Ragnarok");
    if (set_pid) {
        const long pid = getpid();
        XChangeProperty(d, game, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    // Keep the requested position (openbox honours program-specified positions).
    XSizeHints size{};
    size.flags = PPosition | PSize;
    size.x = x;
    size.y = y;
    size.width = w;
    size.height = h;
    XSetWMNormalHints(d, game, &size);

    XSelectInput(d, game, ButtonPressMask | ExposureMask | StructureNotifyMask);
    XSelectInput(d, child, ButtonPressMask);
    XMapWindow(d, child);
    XMapWindow(d, game);
    for (;;) {  // wait until the window is on screen before announcing it
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify && e.xmap.window == game) break;
    }
    std::printf("ready %lu %lu\n", game, child);
    std::fflush(stdout);
    GC gc = XCreateGC(d, game, 0, nullptr);
    int shift = 0;
    if (pattern) {
        draw_pattern(d, game, gc, w, h, 0, h, shift);
        XFlush(d);
    }
    for (;;) {
        if (pattern && animate && !XPending(d)) {
            pollfd fd{ConnectionNumber(d), POLLIN, 0};
            if (poll(&fd, 1, 40) == 0) {
                draw_pattern(d, game, gc, w, h, 100, 200, ++shift);
                XFlush(d);
                continue;
            }
        }
        XEvent e;
        XNextEvent(d, &e);
        if (pattern && e.type == Expose && e.xexpose.window == game)
            draw_pattern(d, game, gc, w, h, 0, h, shift);
        if (e.type == ButtonPress) {
            std::printf("click %d %d\n", e.xbutton.x_root, e.xbutton.y_root);
            std::fflush(stdout);
        }
    }
}
