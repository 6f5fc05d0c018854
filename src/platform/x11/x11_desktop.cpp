#include "platform/x11/x11_desktop.h"

#include "platform/x11/proc_process_name.h"
#include "platform/x11/x11_key_table.h"
#include "platform/x11/x11_active_window_watch.h"
#include "platform/x11/x11_destroy_watch.h"
#include "platform/x11/x11_event_connection.h"
#include "platform/x11/x11_pointer_watch.h"
#include "platform/x11/x11_wheel_source.h"
#include "platform/x11/x11_window_capture.h"
#include "platform/x11/x11_region_capture.h"

#include <QGuiApplication>

// X headers last: they define macros (None, Bool, Status) that Qt headers use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <deque>

namespace velmora::platform {

namespace {

// Reads a property of 32-bit items (Xlib hands them over as longs).
std::vector<unsigned long> long_property(Display* d, Window w, Atom property, Atom type) {
    Atom actual_type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(d, w, property, 0, 1024, False, type, &actual_type, &format, &count,
                           &after, &data) != Success)
        return out;
    if (data && format == 32 && actual_type == type) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        out.assign(items, items + count);
    }
    if (data) XFree(data);
    return out;
}

bool has_property(Display* d, Window w, Atom property) {
    Atom actual_type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool ok = XGetWindowProperty(d, w, property, 0, 0, False, AnyPropertyType, &actual_type,
                                       &format, &count, &after, &data) == Success &&
                    actual_type != 0;
    if (data) XFree(data);
    return ok;
}

std::vector<Window> children_of(Display* d, Window w, Window* parent_out = nullptr) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    std::vector<Window> out;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) {
        if (parent_out) *parent_out = 0;
        return out;
    }
    out.assign(children, children + n);
    if (children) XFree(children);
    if (parent_out) *parent_out = parent;
    return out;
}

}  // namespace

std::unique_ptr<X11Desktop> X11Desktop::create_for_qt() {
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!native || !native->display()) return nullptr;
    return std::make_unique<X11Desktop>(native->display());
}

X11Desktop::X11Desktop(_XDisplay* display) : display_(display) {
    int event = 0, error = 0;
    shape_available_ = XShapeQueryExtension(display_, &event, &error);
    wheel_available_ = x11::X11WheelSource::available(display_);
    wheel_ = std::make_unique<x11::X11WheelSource>(QByteArray(DisplayString(display_)));
    capture_ = std::make_unique<x11::X11WindowCapture>(display_);
    region_capture_ = std::make_unique<x11::X11RegionCapture>(display_);
    pointer_watch_ = std::make_unique<x11::X11PointerWatch>(QByteArray(DisplayString(display_)));
    active_watch_ =
        std::make_unique<x11::X11ActiveWindowWatch>(QByteArray(DisplayString(display_)));
    active_watch_->start();
    key_events_ = std::make_unique<x11::X11EventConnection>(QByteArray(DisplayString(display_)));
    if (wheel_available_)
        key_events_->open({XI_RawKeyPress, XI_RawKeyRelease}, false,
                          [this](Display*, XEvent&) { key_queries_due_ = 2; },
                          [this] {
                              if (key_watcher_) key_watcher_();
                          });
}

X11Desktop::~X11Desktop() = default;

bool X11Desktop::watch_destroyed(WindowId window, std::function<void()> on_destroyed) {
    if (!window) return false;
    if (!destroy_watch_) destroy_watch_ = std::make_unique<x11::X11DestroyWatch>();
    destroy_watch_->watch(window, std::move(on_destroyed));
    return true;
}

unsigned long X11Desktop::atom(const char* name) { return XInternAtom(display_, name, False); }

bool X11Desktop::has_compositor() {
    if (!compositor_selection_) {
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display_));
        compositor_selection_ = atom(name.constData());
    }
    return XGetSelectionOwner(display_, compositor_selection_) != 0;
}

bool X11Desktop::window_exists(WindowId window) {
    XWindowAttributes attributes;
    return window != 0 && XGetWindowAttributes(display_, window, &attributes) != 0;
}

WindowId X11Desktop::foreground_window() {
    if (const auto active = active_watch_->active()) {
        if (!*active) return 0;
        const auto now = std::chrono::steady_clock::now();
        // Normalised once per change; the bound covers a window reparented later.
        if (active_watch_->generation() != foreground_generation_ || now > foreground_expires_) {
            foreground_generation_ = active_watch_->generation();
            foreground_client_ = query_root_window(*active);
            foreground_pid_client_ = 0;
            foreground_expires_ = now + std::chrono::seconds(2);
        }
        return foreground_client_;
    }
    const Window root = DefaultRootWindow(display_);
    const auto active = long_property(display_, root, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
    if (!active.empty()) return active.front() ? root_window(active.front()) : 0;
    // Without an EWMH window manager the input focus is the best answer.
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus > PointerRoot ? root_window(focus) : 0;
}

WindowId X11Desktop::root_window(WindowId window) {
    if (!window) return 0;
    // The foreground client is asked for most, and it is its own root.
    if (window == foreground_client_ && foreground_generation_ == active_watch_->generation() &&
        std::chrono::steady_clock::now() <= foreground_expires_)
        return window;
    const auto now = std::chrono::steady_clock::now();
    if (auto it = roots_.find(window); it != roots_.end() && it->second.expires > now)
        return it->second.root;
    const WindowId root = query_root_window(window);
    if (roots_.size() > 256) roots_.clear();
    roots_[window] = CachedRoot{root, now + std::chrono::milliseconds(250)};
    return root;
}

WindowId X11Desktop::query_root_window(WindowId window) {
    const Window root = DefaultRootWindow(display_);
    if (window == root) return 0;
    // _NET_ACTIVE_WINDOW names the client itself; one question settles it,
    // where the walk below asks every decoration window of the frame.
    const Atom wm_state = atom("WM_STATE");
    if (has_property(display_, window, wm_state)) return window;
    // Up to the child of the root: the top-level window, often a WM frame.
    Window top = window;
    for (;;) {
        Window parent = 0;
        children_of(display_, top, &parent);
        if (parent == 0) return 0;  // no such window
        if (parent == root) break;
        top = parent;
    }
    // Then down to the client inside the frame (the window with WM_STATE), so
    // that this agrees with _NET_ACTIVE_WINDOW and with Qt's winId().
    if (has_property(display_, top, wm_state)) return top;
    std::deque<Window> queue{top};
    while (!queue.empty()) {
        const Window w = queue.front();
        queue.pop_front();
        for (Window child : children_of(display_, w)) {
            if (has_property(display_, child, wm_state)) return child;
            queue.push_back(child);
        }
    }
    return top;  // unmanaged (override-redirect) windows have no WM_STATE
}

quint32 X11Desktop::process_id(WindowId window) {
    const WindowId client = root_window(window);
    if (!client) return 0;
    // Several timers ask for the foreground client's process at every tick;
    // it is learnt once per activation (within the same bound as its root).
    // The watch's news are taken first: a closed client's window id may come
    // back as a new client's, and its closing changed the active window.
    active_watch_->active();
    const bool front = client == foreground_client_ &&
                       foreground_generation_ == active_watch_->generation() &&
                       std::chrono::steady_clock::now() <= foreground_expires_;
    if (front && foreground_pid_client_ == client) return foreground_pid_;
    const quint32 result = query_process_id(client);
    if (front) {
        foreground_pid_client_ = client;
        foreground_pid_ = result;
    }
    return result;
}

quint32 X11Desktop::query_process_id(WindowId client) {
    const auto pid = long_property(display_, client, atom("_NET_WM_PID"), XA_CARDINAL);
    if (!pid.empty() && pid.front() > 0) return static_cast<quint32>(pid.front());
    // Not every client sets _NET_WM_PID; the server knows who created the window.
    XResClientIdSpec client_id{client, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* values = nullptr;
    quint32 result = 0;
    if (XResQueryClientIds(display_, 1, &client_id, &count, &values) == Success) {
        for (long i = 0; i < count && result == 0; ++i) {
            const pid_t p = XResGetClientPid(&values[i]);
            if (p > 0) result = static_cast<quint32>(p);
        }
        XResClientIdsDestroy(count, values);
    }
    return result;
}

QString X11Desktop::class_name(WindowId window) {
    const WindowId client = root_window(window);
    if (!client) return {};
    XClassHint hint{nullptr, nullptr};
    if (!XGetClassHint(display_, client, &hint)) return {};
    const QString result = QString::fromLocal8Bit(hint.res_class).trimmed();
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return result;
}

QString X11Desktop::process_image_name(quint32 pid) { return x11::proc_process_image_name(pid); }

bool X11Desktop::set_owner(WindowId window, WindowId owner) {
    if (!window_exists(window)) return false;
    if (owner)
        XSetTransientForHint(display_, window, owner);
    else
        XDeleteProperty(display_, window, XA_WM_TRANSIENT_FOR);
    XFlush(display_);
    return true;
}

bool X11Desktop::send_wm_message(WindowId window, const char* type, long d0, long d1, long d2) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(type);
    event.xclient.format = 32;
    event.xclient.data.l[0] = d0;
    event.xclient.data.l[1] = d1;
    event.xclient.data.l[2] = d2;
    event.xclient.data.l[3] = 2;  // _NET_WM_STATE's source indication: a pager
    const bool sent = XSendEvent(display_, DefaultRootWindow(display_), False,
                                 SubstructureRedirectMask | SubstructureNotifyMask, &event) != 0;
    XFlush(display_);
    return sent;
}

bool X11Desktop::bring_to_front(WindowId window) {
    const WindowId client = root_window(window);
    if (!client) return false;
    // Source 2 (pager): window managers honour it without focus-stealing checks.
    const bool sent = send_wm_message(client, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0);
    XRaiseWindow(display_, client);
    XFlush(display_);
    return sent;
}

bool X11Desktop::set_click_through(WindowId window, bool enabled) {
    if (!shape_available_ || !window_exists(window)) return false;
    if (enabled) {
        // An empty input shape: the pointer sees through the window entirely.
        XShapeCombineRectangles(display_, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, YXBanded);
    } else {
        XShapeCombineMask(display_, window, ShapeInput, 0, 0, 0 /* None: default shape */,
                          ShapeSet);
    }
    XFlush(display_);
    // Like the Windows sequence, a click-through layer is also kept on top.
    return !enabled || set_topmost(window);
}

bool X11Desktop::set_topmost(WindowId window) {
    XWindowAttributes attributes;
    if (!window || !XGetWindowAttributes(display_, window, &attributes)) return false;
    const Atom above = atom("_NET_WM_STATE_ABOVE");
    if (attributes.map_state != IsUnmapped) {
        // A mapped window's state belongs to the WM: ask it (1 = add).
        return send_wm_message(window, "_NET_WM_STATE", 1, static_cast<long>(above), 0);
    }
    // Before mapping, the WM reads the property itself.
    const Atom state = atom("_NET_WM_STATE");
    auto states = long_property(display_, window, state, XA_ATOM);
    for (unsigned long s : states)
        if (s == above) return true;
    const long value = static_cast<long>(above);
    XChangeProperty(display_, window, state, XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XFlush(display_);
    return true;
}

bool X11Desktop::set_no_activate(WindowId window) {
    if (!window_exists(window)) return false;
    XWMHints* hints = XGetWMHints(display_, window);
    XWMHints none{};
    XWMHints* h = hints ? hints : &none;
    h->flags |= InputHint;
    h->input = False;
    XSetWMHints(display_, window, h);
    if (hints) XFree(hints);
    // ICCCM's "no input" model also lacks WM_TAKE_FOCUS. A window that
    // offers it is one the window manager hands the focus to, after a click
    // or when a dialog closes, and then nobody has the keyboard.
    Atom* protocols = nullptr;
    int count = 0;
    if (XGetWMProtocols(display_, window, &protocols, &count)) {
        const Atom take_focus = atom("WM_TAKE_FOCUS");
        std::vector<Atom> kept;
        for (int i = 0; i < count; ++i)
            if (protocols[i] != take_focus) kept.push_back(protocols[i]);
        if (int(kept.size()) != count)
            XSetWMProtocols(display_, window, kept.data(), int(kept.size()));
        XFree(protocols);
    }
    XFlush(display_);
    return true;
}

bool X11Desktop::watch_pointer(std::function<void()> moved) {
    if (!moved) {
        pointer_watch_->stop();
        return true;
    }
    return wheel_available_ && pointer_watch_->start(std::move(moved));
}

bool X11Desktop::add_wm_states(WindowId window, const char* first, const char* second) {
    XWindowAttributes attributes;
    if (!window || !XGetWindowAttributes(display_, window, &attributes)) return false;
    const Atom a = atom(first);
    const Atom b = atom(second);
    if (attributes.map_state != IsUnmapped)
        return send_wm_message(window, "_NET_WM_STATE", 1, static_cast<long>(a),
                               static_cast<long>(b));
    const Atom state = atom("_NET_WM_STATE");
    const auto present = long_property(display_, window, state, XA_ATOM);
    for (const Atom wanted : {a, b}) {
        if (std::find(present.begin(), present.end(), wanted) != present.end()) continue;
        const long value = static_cast<long>(wanted);
        XChangeProperty(display_, window, state, XA_ATOM, 32, PropModeAppend,
                        reinterpret_cast<const unsigned char*>(&value), 1);
    }
    XFlush(display_);
    return true;
}

bool X11Desktop::set_skip_taskbar(WindowId window) {
    // Still a managed window: it stays in _NET_CLIENT_LIST, where capture
    // software looks for windows to record.
    return add_wm_states(window, "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER");
}

bool X11Desktop::process_window_over(quint32 pid, const ScreenRect& area) {
    if (!pid || area.width <= 0 || area.height <= 0) return false;
    // The root's children are the top-level windows (frames or unmanaged
    // windows): their geometry is in screen pixels. The process is asked
    // only of those over the area.
    for (Window top : children_of(display_, DefaultRootWindow(display_))) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display_, top, &a) || a.map_state != IsViewable) continue;
        const int right = a.x + a.width + 2 * a.border_width;
        const int bottom = a.y + a.height + 2 * a.border_width;
        if (a.x >= area.x + area.width || right <= area.x || a.y >= area.y + area.height ||
            bottom <= area.y)
            continue;
        const WindowId client = query_root_window(top);
        if (client && query_process_id(client) == pid) return true;
    }
    return false;
}

std::optional<ScreenPoint> X11Desktop::cursor_pos() {
    // While the pointer is watched it is asked at every move: on the watch's
    // connection, not through Qt's, whose replies pass its event thread.
    int x = 0, y = 0;
    if (pointer_watch_->position(&x, &y)) return ScreenPoint{x, y};
    Window root = 0, child = 0;
    int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &root_x, &root_y,
                       &win_x, &win_y, &mask))
        return std::nullopt;
    return ScreenPoint{root_x, root_y};
}

std::optional<ScreenRect> X11Desktop::client_rect_on_screen(WindowId window) {
    if (!window) return std::nullopt;
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(display_, window, &root, &x, &y, &width, &height, &border, &depth))
        return std::nullopt;
    int screen_x = 0, screen_y = 0;
    if (!XTranslateCoordinates(display_, window, root, 0, 0, &screen_x, &screen_y, &child))
        return std::nullopt;
    return ScreenRect{screen_x, screen_y, static_cast<int>(width), static_cast<int>(height)};
}

bool X11Desktop::refresh_keymap() {
    const auto now = std::chrono::steady_clock::now();
    // One look serves all the key checks of one poll tick.
    if (now - keymap_checked_ < std::chrono::milliseconds(2)) return keymap_valid_;
    keymap_checked_ = now;
    if (key_events_->is_open()) {
        // Takes the raw key events that have arrived (a read, no round trip):
        // while no key changes, a poll costs nothing.
        key_events_->drain();
        if (key_queries_due_ == 0 && keymap_valid_ && now - keymap_time_ < std::chrono::seconds(1))
            return true;
    }
    keymap_valid_ = XQueryKeymap(display_, keymap_) != 0;
    if (!keymap_valid_) return false;
    keymap_time_ = now;
    key_queries_due_ = std::max(0, key_queries_due_ - 1);
    return true;
}

const std::vector<unsigned char>& X11Desktop::keycodes_for(unsigned long keysym) {
    // XKeysymToKeycode names one key per keysym, but a layout may put a keysym
    // on several (the keypad decimal, for one): read the whole mapping. It is
    // re-read now and then so a layout switch is picked up.
    const auto now = std::chrono::steady_clock::now();
    if (keycodes_.empty() || now - keycodes_time_ > std::chrono::seconds(5)) {
        keycodes_.clear();
        keycodes_time_ = now;
        int min_code = 0, max_code = 0, per_code = 0;
        XDisplayKeycodes(display_, &min_code, &max_code);
        KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(min_code),
                                          max_code - min_code + 1, &per_code);
        if (map) {
            // The first two levels of the first two groups: what the key prints
            // with and without Shift or NumLock.
            const int levels = std::min(per_code, 4);
            for (int code = min_code; code <= max_code; ++code)
                for (int level = 0; level < levels; ++level) {
                    const KeySym sym = map[(code - min_code) * per_code + level];
                    auto& codes = keycodes_[sym];
                    if (sym != NoSymbol &&
                        std::find(codes.begin(), codes.end(), code) == codes.end())
                        codes.push_back(static_cast<unsigned char>(code));
                }
            XFree(map);
        }
    }
    static const std::vector<unsigned char> none;
    const auto it = keycodes_.find(keysym);
    return it == keycodes_.end() ? none : it->second;
}

bool X11Desktop::is_key_down(int vk) {
    const auto& keysyms = x11::keysyms_for_vk(vk);
    if (keysyms.empty() || !refresh_keymap()) return false;
    for (unsigned long keysym : keysyms)
        for (unsigned char code : keycodes_for(keysym))
            if (keymap_[code / 8] & (1 << (code % 8))) return true;
    return false;
}

bool X11Desktop::watch_keys(std::function<void()> changed) {
    if (!changed) {
        key_watcher_ = nullptr;
        return true;
    }
    if (!key_events_->is_open()) return false;
    key_watcher_ = std::move(changed);
    return true;
}

bool X11Desktop::any_key_down() {
    if (!refresh_keymap()) return true;
    // Right after a key event the server may not have applied it yet: until
    // the map has been read again, count the keyboard as busy.
    if (key_queries_due_ > 0) return true;
    return std::any_of(std::begin(keymap_), std::end(keymap_), [](char bits) { return bits != 0; });
}

bool X11Desktop::start_wheel_source(WheelCallback callback) {
    return wheel_available_ && wheel_->start(std::move(callback));
}

void X11Desktop::stop_wheel_source() { wheel_->stop(); }

std::optional<QImage> X11Desktop::capture_client_area(WindowId window) {
    // The client window is the client area: the frame belongs to the WM's parent.
    return capture_->capture(window);
}

std::optional<QImage> X11Desktop::capture_client_region(WindowId window, const ScreenRect& region) {
    return region_capture_->capture(window, QRect(region.x, region.y, region.width, region.height));
}

}  // namespace velmora::platform
