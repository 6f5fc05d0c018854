#include "platform/win32/raw_wheel.h"

#include <cstring>
#include <vector>

namespace velmora::platform::win32 {

namespace {
constexpr wchar_t SINK_CLASS[] = L"VelmoraRawWheelSink";
constexpr USHORT USAGE_PAGE_GENERIC = 0x01;
constexpr USHORT USAGE_MOUSE = 0x02;

bool register_sink_class() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;  // replaced per window once `this` is known
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = SINK_CLASS;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}
}  // namespace

std::optional<RawWheelNotch> parse_raw_wheel(const void* data, std::size_t size) {
    if (!data || size < sizeof(RAWINPUTHEADER) + sizeof(RAWMOUSE)) return std::nullopt;
    RAWINPUT raw{};
    std::memcpy(&raw, data, sizeof(RAWINPUTHEADER) + sizeof(RAWMOUSE));
    if (raw.header.dwType != RIM_TYPEMOUSE) return std::nullopt;
    const USHORT flags = raw.data.mouse.usButtonFlags;
    const bool vertical = flags & RI_MOUSE_WHEEL;
    const bool horizontal = flags & RI_MOUSE_HWHEEL;
    if (!vertical && !horizontal) return std::nullopt;
    const int delta = static_cast<SHORT>(raw.data.mouse.usButtonData);
    if (delta == 0) return std::nullopt;
    return RawWheelNotch{delta, !vertical};
}

RawWheelSink::~RawWheelSink() { stop(); }

bool RawWheelSink::start(Callback callback) {
    if (window_) return true;
    if (!register_sink_class()) return false;
    // A message-only window: never shown, never in the task bar, still a valid
    // raw input target.
    HWND w = CreateWindowExW(0, SINK_CLASS, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    if (!w) return false;
    SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RawWheelSink::window_proc));

    RAWINPUTDEVICE device{};
    device.usUsagePage = USAGE_PAGE_GENERIC;
    device.usUsage = USAGE_MOUSE;
    device.dwFlags = RIDEV_INPUTSINK;
    device.hwndTarget = w;
    if (!RegisterRawInputDevices(&device, 1, sizeof(device))) {
        DestroyWindow(w);
        return false;
    }
    window_ = w;
    callback_ = std::move(callback);
    return true;
}

void RawWheelSink::stop() {
    if (!window_) return;
    RAWINPUTDEVICE device{};
    device.usUsagePage = USAGE_PAGE_GENERIC;
    device.usUsage = USAGE_MOUSE;
    device.dwFlags = RIDEV_REMOVE;
    device.hwndTarget = nullptr;
    RegisterRawInputDevices(&device, 1, sizeof(device));
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    window_ = nullptr;
    callback_ = nullptr;
}

void RawWheelSink::handle_input(HRAWINPUT input) {
    UINT size = 0;
    if (GetRawInputData(input, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)) != 0 || size == 0)
        return;
    std::vector<unsigned char> buffer(size);
    const UINT read =
        GetRawInputData(input, RID_INPUT, buffer.data(), &size, sizeof(RAWINPUTHEADER));
    if (read == 0 || read == static_cast<UINT>(-1)) return;
    if (auto notch = parse_raw_wheel(buffer.data(), read); notch && callback_) callback_(*notch);
}

LRESULT CALLBACK RawWheelSink::window_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INPUT) {
        auto* self = reinterpret_cast<RawWheelSink*>(GetWindowLongPtrW(w, GWLP_USERDATA));
        if (self) {
            try {
                self->handle_input(reinterpret_cast<HRAWINPUT>(lp));
            } catch (...) {
                // A failing handler must not take the message loop down.
            }
        }
    }
    // WM_INPUT needs DefWindowProc for the system to free the input data.
    return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace velmora::platform::win32
