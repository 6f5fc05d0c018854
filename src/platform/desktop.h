#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace velmora::platform {

// HWND on Windows, X11 Window id on X11; 0 means "no window".
using WindowId = quint64;

struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// Physical screen pixels.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// One wheel notch as the platform reported it: signed delta, > 0 away from the user.
using WheelCallback = std::function<void(int delta, bool horizontal)>;

// Everything the program asks of the windowing system and the OS. Feature code
// talks only to this; Win32 and X11 headers stay inside the implementations.
// Key codes are Windows virtual-key codes on every platform.
class Desktop {
  public:
    Desktop() = default;
    virtual ~Desktop() = default;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Short name of the implementation: "win32", "x11", "null" or "fake".
    virtual QString name() const = 0;
    // Whether foreground_window() and the window/process queries give real answers.
    virtual bool can_track_foreground() const = 0;
    // Whether is_key_down() reflects the physical keyboard.
    virtual bool can_read_keys() const = 0;
    // Whether start_wheel_source() can deliver wheel events from other windows.
    virtual bool can_read_wheel() const = 0;
    // Whether owner, click-through and top-most changes take effect.
    virtual bool can_style_windows() const = 0;
    // Whether translucent windows are blended with what lies beneath them. On
    // X11 only a running compositing manager does that (without one their
    // transparent parts show black); asked again each time, it may start or
    // stop at any moment.
    virtual bool has_compositor() = 0;

    // The window in front, normalised to its top-level root; 0 when none.
    virtual WindowId foreground_window() = 0;
    // The top-level window of a window (itself when already top-level): the
    // window foreground_window() would name; 0 when there is no such window.
    virtual WindowId root_window(WindowId window) = 0;
    // The id of the process that owns the window's root; 0 when unknown.
    virtual quint32 process_id(WindowId window) = 0;
    // The class name of the window's root, trimmed ("Ragnarok"); "" when unknown.
    virtual QString class_name(WindowId window) = 0;
    // Lower-case executable file name of a process ("ragexe.exe"); "" when unknown.
    virtual QString process_image_name(quint32 pid) = 0;

    // Makes `owner` the owner of `window` (0 clears it); false on failure.
    virtual bool set_owner(WindowId window, WindowId owner) = 0;
    // Brings a window to the front; false on failure.
    virtual bool bring_to_front(WindowId window) = 0;
    // Lets mouse input pass through the window to whatever lies beneath; on
    // also keeps it top-most and visible to capture software; false on failure.
    virtual bool set_click_through(WindowId window, bool enabled) = 0;
    // Keeps the window above normal windows without activating it; false on failure.
    virtual bool set_topmost(WindowId window) = 0;
    // Keeps a window from ever taking the activation, and with it the
    // keyboard, from the window in front: not when shown, not when clicked.
    // Mouse input still reaches it. False on failure or where the platform
    // cannot tell its windows so.
    virtual bool set_no_activate(WindowId window) {
        (void)window;
        return false;
    }

    // --- cursor layer support ---
    // Whether watch_pointer() can report pointer moves (then a still pointer
    // needs no polling).
    virtual bool can_watch_pointer() const { return false; }
    // Calls `moved` on the UI thread soon after the pointer moves anywhere on
    // the desktop, once per batch of moves; an empty function stops the
    // watch. False when the platform cannot tell (the caller polls instead).
    virtual bool watch_pointer(std::function<void()> moved) {
        (void)moved;
        return false;
    }
    // Keeps a window off the taskbar and pager while capture software still
    // lists it among the desktop's windows; false on failure.
    virtual bool set_skip_taskbar(WindowId window) {
        (void)window;
        return false;
    }

    // Whether a shown top-level window of the process overlaps `area`
    // (physical screen pixels); false when none does or the platform cannot tell.
    virtual bool process_window_over(quint32 pid, const ScreenRect& area) {
        (void)pid;
        (void)area;
        return false;
    }

    // The cursor position in physical screen pixels; nothing on failure.
    virtual std::optional<ScreenPoint> cursor_pos() = 0;
    // The client area of a window in physical screen pixels; nothing on failure.
    virtual std::optional<ScreenRect> client_rect_on_screen(WindowId window) = 0;

    // Whether the key with this virtual-key code is held right now.
    virtual bool is_key_down(int vk) = 0;
    // Calls `changed` on the UI thread soon after any key goes down or up,
    // whatever window has the focus; an empty function stops the watch. False
    // when the platform cannot tell (the caller keeps polling).
    virtual bool watch_keys(std::function<void()> changed) {
        (void)changed;
        return false;
    }
    // Whether any key at all is held right now; true when the platform cannot tell.
    virtual bool any_key_down() { return true; }

    // Starts delivering wheel notches (on the UI thread) even while another
    // window has the focus; false when the platform cannot. Horizontal notches
    // are positive to the right. A second start keeps the first callback.
    virtual bool start_wheel_source(WheelCallback callback) = 0;
    // Stops delivering wheel notches.
    virtual void stop_wheel_source() = 0;

    // Whether the process runs with the rights it needs (always true off Windows).
    virtual bool is_elevated() = 0;
    // Starts an elevated copy with these arguments (program path first); false on failure.
    virtual bool relaunch_elevated(const QStringList& argv) = 0;
    // Registers the application user model id; failures are ignored.
    virtual void set_app_user_model_id(const QString& id) = 0;
    // Lets another process bring its windows to the front: Windows grants that
    // only to the process the user started last, which passes it on.
    virtual void allow_foreground(quint32 pid) { (void)pid; }

    // Calls `on_destroyed` (on the UI thread, once) when something outside the
    // program destroys this native window, as `xdotool windowclose` does on
    // X11, where the toolkit then sends no close. False where no other
    // program can destroy our windows.
    virtual bool watch_destroyed(WindowId window, std::function<void()> on_destroyed) {
        (void)window;
        (void)on_destroyed;
        return false;
    }

    // A copy of the window's client area as shown on screen (Format_RGB32), the
    // parts outside the screen black; nothing when the window is gone,
    // minimised, or the platform cannot capture.
    virtual std::optional<QImage> capture_client_area(WindowId window) {
        (void)window;
        return std::nullopt;
    }

    // A part of the window's client area (`region` in client pixels, clipped
    // to the area), as capture_client_area() shows it; nothing when the part
    // is empty or the window cannot be captured. Implementations may read only
    // the part, which is what a live magnifier needs.
    virtual std::optional<QImage> capture_client_region(WindowId window, const ScreenRect& region) {
        std::optional<QImage> full = capture_client_area(window);
        if (!full) return std::nullopt;
        const QRect part = QRect(region.x, region.y, region.width, region.height) & full->rect();
        if (part.isEmpty()) return std::nullopt;
        return full->copy(part);
    }
};

// Builds the implementation for this process: Win32Desktop on Windows,
// X11Desktop when Qt runs on xcb, NullDesktop otherwise.
// VELMORA_PLATFORM=null|x11|win32|fake overrides the automatic choice (fake
// only when a test build registered a maker; an unavailable choice gives null).
std::unique_ptr<Desktop> create_desktop();

// The process's one Desktop, created by create_desktop() on first use. The X11
// connection is Qt's, so a Desktop asked for before the QGuiApplication exists
// is a stand-in that is replaced on the first call after it exists: do not keep
// the reference across the application's creation.
Desktop& desktop();

// Test builds register how to build the fake desktop for VELMORA_PLATFORM=fake.
using DesktopMaker = std::unique_ptr<Desktop> (*)();
void set_fake_desktop_maker(DesktopMaker maker);

// Replaces the process's Desktop (tests); nullptr drops it so the next
// desktop() call creates a fresh one. Returns the previous instance.
std::unique_ptr<Desktop> replace_desktop(std::unique_ptr<Desktop> next);

}  // namespace velmora::platform
