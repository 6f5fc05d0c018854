#pragma once

#include "platform/desktop.h"

#include <QByteArray>

#include <chrono>
#include <memory>
#include <unordered_map>
#include <vector>

struct _XDisplay;

namespace velmora::platform::x11 {
class X11WheelSource;
class X11DestroyWatch;
class X11WindowCapture;
class X11RegionCapture;
class X11PointerWatch;
class X11ActiveWindowWatch;
class X11EventConnection;
}

namespace velmora::platform {

// The desktop under an X11 window manager (EWMH). Window ids are client
// windows: the window that carries WM_CLASS, WM_STATE and _NET_WM_PID, which
// is also what Qt's winId() and _NET_ACTIVE_WINDOW name.
class X11Desktop : public Desktop {
  public:
    // Uses Qt's own connection when Qt runs on xcb; nullptr otherwise.
    static std::unique_ptr<X11Desktop> create_for_qt();
    // Uses an existing connection (not owned).
    explicit X11Desktop(_XDisplay* display);
    ~X11Desktop() override;

    QString name() const override { return QStringLiteral("x11"); }
    bool can_track_foreground() const override { return true; }
    bool can_read_keys() const override { return true; }
    bool can_read_wheel() const override { return wheel_available_; }
    bool can_style_windows() const override { return shape_available_; }
    // A compositing manager holds the screen's _NET_WM_CM_S<n> selection.
    bool has_compositor() override;

    WindowId foreground_window() override;
    WindowId root_window(WindowId window) override;
    quint32 process_id(WindowId window) override;
    QString class_name(WindowId window) override;
    QString process_image_name(quint32 pid) override;

    bool set_owner(WindowId window, WindowId owner) override;
    bool bring_to_front(WindowId window) override;
    bool set_click_through(WindowId window, bool enabled) override;
    bool set_topmost(WindowId window) override;
    bool set_no_activate(WindowId window) override;

    bool can_watch_pointer() const override { return wheel_available_; }
    bool watch_pointer(std::function<void()> moved) override;
    bool set_skip_taskbar(WindowId window) override;

    bool process_window_over(quint32 pid, const ScreenRect& area) override;
    std::optional<ScreenPoint> cursor_pos() override;
    std::optional<ScreenRect> client_rect_on_screen(WindowId window) override;

    bool is_key_down(int vk) override;
    bool watch_keys(std::function<void()> changed) override;
    bool any_key_down() override;

    bool start_wheel_source(WheelCallback callback) override;
    void stop_wheel_source() override;

    // Linux needs no administrator rights for anything the program does.
    bool is_elevated() override { return true; }
    bool relaunch_elevated(const QStringList&) override { return false; }
    void set_app_user_model_id(const QString&) override {}

    bool watch_destroyed(WindowId window, std::function<void()> on_destroyed) override;
    std::optional<QImage> capture_client_area(WindowId window) override;
    std::optional<QImage> capture_client_region(WindowId window, const ScreenRect& region) override;

  private:
    unsigned long atom(const char* name);
    bool window_exists(WindowId window);
    bool send_wm_message(WindowId window, const char* type, long d0, long d1, long d2);
    bool refresh_keymap();
    // Every key code that carries the keysym in the current keyboard mapping.
    const std::vector<unsigned char>& keycodes_for(unsigned long keysym);
    WindowId query_root_window(WindowId window);
    quint32 query_process_id(WindowId client);
    // Adds _NET_WM_STATE atoms: through the WM once mapped, as a property before.
    bool add_wm_states(WindowId window, const char* first, const char* second);

    _XDisplay* display_;
    bool shape_available_ = false;
    unsigned long compositor_selection_ = 0;  // the _NET_WM_CM_S<n> atom
    bool wheel_available_ = false;
    std::unique_ptr<x11::X11WheelSource> wheel_;
    std::unique_ptr<x11::X11DestroyWatch> destroy_watch_;
    std::unique_ptr<x11::X11WindowCapture> capture_;
    std::unique_ptr<x11::X11RegionCapture> region_capture_;
    std::unique_ptr<x11::X11PointerWatch> pointer_watch_;
    // The foreground window from property events, normalised once per change.
    std::unique_ptr<x11::X11ActiveWindowWatch> active_watch_;
    quint64 foreground_generation_ = 0;
    WindowId foreground_client_ = 0;
    WindowId foreground_pid_client_ = 0;  // foreground_pid_ is this window's
    quint32 foreground_pid_ = 0;
    std::chrono::steady_clock::time_point foreground_expires_{};
    // Raw key events say when the keyboard changed; the key map is asked for
    // again only then (and now and then, in case an event was missed).
    std::unique_ptr<x11::X11EventConnection> key_events_;
    // Polls that still ask the server after the last key event: two, so that a
    // state the server had not applied yet at the first ask is read again.
    int key_queries_due_ = 2;
    std::function<void()> key_watcher_;
    char keymap_[32] = {};
    std::chrono::steady_clock::time_point keymap_time_{};     // last asked for
    std::chrono::steady_clock::time_point keymap_checked_{};  // last looked at
    bool keymap_valid_ = false;
    std::unordered_map<unsigned long, std::vector<unsigned char>> keycodes_;
    std::chrono::steady_clock::time_point keycodes_time_{};
    // A window's client root hardly ever changes, but finding it costs several
    // server round trips; the view window asks twenty times a second.
    struct CachedRoot {
        WindowId root = 0;
        std::chrono::steady_clock::time_point expires{};
    };
    std::unordered_map<WindowId, CachedRoot> roots_;
};

}  // namespace velmora::platform
