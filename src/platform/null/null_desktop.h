#pragma once

#include "platform/desktop.h"

namespace velmora::platform {

// A platform without facilities: nothing is in front, no key is held, no wheel.
class NullDesktop : public Desktop {
public:
    QString name() const override { return QStringLiteral("null"); }
    bool can_track_foreground() const override { return false; }
    bool can_read_keys() const override { return false; }
    bool can_read_wheel() const override { return false; }
    bool can_style_windows() const override { return false; }
    // The toolkits left here (Wayland, offscreen) compose every window themselves.
    bool has_compositor() override { return true; }

    WindowId foreground_window() override { return 0; }
    WindowId root_window(WindowId) override { return 0; }
    quint32 process_id(WindowId) override { return 0; }
    QString class_name(WindowId) override { return {}; }
    QString process_image_name(quint32) override { return {}; }

    bool set_owner(WindowId, WindowId) override { return false; }
    bool bring_to_front(WindowId) override { return false; }
    bool set_click_through(WindowId, bool) override { return false; }
    bool set_topmost(WindowId) override { return false; }

    bool can_watch_pointer() const override { return false; }
    bool watch_pointer(std::function<void()>) override { return false; }
    bool set_skip_taskbar(WindowId) override { return false; }

    std::optional<ScreenPoint> cursor_pos() override { return std::nullopt; }
    std::optional<ScreenRect> client_rect_on_screen(WindowId) override { return std::nullopt; }

    bool is_key_down(int) override { return false; }

    bool start_wheel_source(WheelCallback) override { return false; }
    void stop_wheel_source() override {}

    // Nothing here needs elevated rights.
    bool is_elevated() override { return true; }
    bool relaunch_elevated(const QStringList&) override { return false; }
    void set_app_user_model_id(const QString&) override {}

    std::optional<QImage> capture_client_area(WindowId) override { return std::nullopt; }
};

}  // namespace velmora::platform
