#pragma once

#include "platform/desktop.h"

#include <memory>

namespace velmora::platform {

namespace win32 {
class RawWheelSink;
}

// The Windows desktop: a thin Qt-facing adapter over the Qt-free Win32 code.
class Win32Desktop : public Desktop {
  public:
    Win32Desktop();
    ~Win32Desktop() override;

    QString name() const override { return QStringLiteral("win32"); }
    bool can_track_foreground() const override { return true; }
    bool can_read_keys() const override { return true; }
    bool can_read_wheel() const override { return true; }
    bool can_style_windows() const override { return true; }
    // The desktop window manager composes every window from Vista on.
    bool has_compositor() override { return true; }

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

    // GetCursorPos is a cheap local call here: polling costs no round trips.
    bool can_watch_pointer() const override { return false; }
    bool watch_pointer(std::function<void()>) override { return false; }
    bool set_skip_taskbar(WindowId window) override;

    bool process_window_over(quint32 pid, const ScreenRect& area) override;
    std::optional<ScreenPoint> cursor_pos() override;
    std::optional<ScreenRect> client_rect_on_screen(WindowId window) override;

    bool is_key_down(int vk) override;

    bool start_wheel_source(WheelCallback callback) override;
    void stop_wheel_source() override;

    bool is_elevated() override;
    bool relaunch_elevated(const QStringList& argv) override;
    void set_app_user_model_id(const QString& id) override;
    void allow_foreground(quint32 pid) override;

    std::optional<QImage> capture_client_area(WindowId window) override;
    std::optional<QImage> capture_client_region(WindowId window, const ScreenRect& region) override;

  private:
    std::unique_ptr<win32::RawWheelSink> wheel_;
};

}  // namespace velmora::platform
