#include "platform/win32/win32_desktop.h"

#include "platform/win32/raw_wheel.h"
#include "platform/win32/win32_capture.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_windows.h"

#include <algorithm>

namespace velmora::platform {

namespace {
HWND to_hwnd(WindowId id) { return reinterpret_cast<HWND>(static_cast<quintptr>(id)); }
WindowId to_id(HWND hwnd) { return static_cast<WindowId>(reinterpret_cast<quintptr>(hwnd)); }
QString to_qstring(const std::wstring& s) { return QString::fromStdWString(s); }
}  // namespace

Win32Desktop::Win32Desktop() : wheel_(std::make_unique<win32::RawWheelSink>()) {}
Win32Desktop::~Win32Desktop() = default;

WindowId Win32Desktop::foreground_window() { return to_id(win32::foreground_window()); }

WindowId Win32Desktop::root_window(WindowId window) {
    return to_id(win32::root_window(to_hwnd(window)));
}

quint32 Win32Desktop::process_id(WindowId window) {
    return win32::window_process_id(win32::root_window(to_hwnd(window)));
}

QString Win32Desktop::class_name(WindowId window) {
    return to_qstring(win32::window_class_name(to_hwnd(window)));
}

QString Win32Desktop::process_image_name(quint32 pid) {
    return to_qstring(win32::process_image_name(pid));
}

bool Win32Desktop::set_owner(WindowId window, WindowId owner) {
    return win32::set_owner_window(to_hwnd(window), to_hwnd(owner));
}

bool Win32Desktop::bring_to_front(WindowId window) {
    return win32::bring_to_front(to_hwnd(window));
}

bool Win32Desktop::set_click_through(WindowId window, bool enabled) {
    return win32::set_click_through(to_hwnd(window), enabled);
}

bool Win32Desktop::set_topmost(WindowId window) { return win32::set_topmost(to_hwnd(window)); }

bool Win32Desktop::set_no_activate(WindowId window) {
    return win32::set_no_activate(to_hwnd(window));
}

bool Win32Desktop::set_skip_taskbar(WindowId window) {
    return win32::set_skip_taskbar(to_hwnd(window));
}

bool Win32Desktop::process_window_over(quint32 pid, const ScreenRect& area) {
    if (!pid || area.width <= 0 || area.height <= 0) return false;
    const RECT r{area.x, area.y, area.x + area.width, area.y + area.height};
    return win32::process_window_over(DWORD(pid), r);
}

std::optional<ScreenPoint> Win32Desktop::cursor_pos() {
    const auto p = win32::cursor_pos();
    if (!p) return std::nullopt;
    return ScreenPoint{p->x, p->y};
}

std::optional<ScreenRect> Win32Desktop::client_rect_on_screen(WindowId window) {
    const auto r = win32::client_rect_on_screen(to_hwnd(window));
    if (!r) return std::nullopt;
    return ScreenRect{r->left, r->top, r->right - r->left, r->bottom - r->top};
}

bool Win32Desktop::is_key_down(int vk) { return win32::is_key_down(vk); }

bool Win32Desktop::start_wheel_source(WheelCallback callback) {
    if (!callback) return false;
    // The sink window lives on this (the UI) thread, so its messages arrive
    // through Qt's event loop and the callback runs there too.
    return wheel_->start([cb = std::move(callback)](const win32::RawWheelNotch& notch) {
        cb(notch.delta, notch.horizontal);
    });
}

void Win32Desktop::stop_wheel_source() { wheel_->stop(); }

bool Win32Desktop::is_elevated() { return win32::is_user_admin(); }

bool Win32Desktop::relaunch_elevated(const QStringList& argv) {
    std::vector<std::wstring> args;
    for (const QString& a : argv) args.push_back(a.toStdWString());
    return win32::relaunch_elevated(args);
}

void Win32Desktop::set_app_user_model_id(const QString& id) {
    win32::set_app_user_model_id(id.toStdWString());
}

void Win32Desktop::allow_foreground(quint32 pid) { win32::allow_foreground(DWORD(pid)); }

namespace {
QImage to_image(const win32::CapturedPixels& captured) {
    QImage image(captured.width, captured.height, QImage::Format_RGB32);
    for (int y = 0; y < captured.height; ++y)
        std::copy_n(captured.pixels.data() + size_t(y) * size_t(captured.width), captured.width,
                    reinterpret_cast<quint32*>(image.scanLine(y)));
    return image;
}
}  // namespace

std::optional<QImage> Win32Desktop::capture_client_area(WindowId window) {
    win32::CapturedPixels captured;
    if (!win32::capture_client_area(to_hwnd(window), captured)) return std::nullopt;
    return to_image(captured);
}

std::optional<QImage> Win32Desktop::capture_client_region(WindowId window,
                                                          const ScreenRect& region) {
    win32::CapturedPixels captured;
    if (!win32::capture_client_part(to_hwnd(window), region.x, region.y, region.width,
                                    region.height, captured))
        return std::nullopt;
    return to_image(captured);
}

}  // namespace velmora::platform
