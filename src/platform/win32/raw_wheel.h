#pragma once

// Mouse wheel from raw input: a hidden sink window registered with the
// input-sink flag receives WM_INPUT even while another window (the game) has
// the focus. Messages reach it through the thread's normal message loop.

#include <windows.h>

#include <cstddef>
#include <functional>
#include <optional>

namespace velmora::platform::win32 {

struct RawWheelNotch {
    int delta = 0;            // signed; > 0 away from the user (or to the right)
    bool horizontal = false;  // tilt wheel
    bool operator==(const RawWheelNotch&) const = default;
};

// Reads one RAWINPUT record as GetRawInputData returns it; nothing unless it is
// a mouse record with a wheel flag and a non-zero delta.
std::optional<RawWheelNotch> parse_raw_wheel(const void* data, std::size_t size);

class RawWheelSink {
  public:
    using Callback = std::function<void(const RawWheelNotch&)>;

    RawWheelSink() = default;
    ~RawWheelSink();
    RawWheelSink(const RawWheelSink&) = delete;
    RawWheelSink& operator=(const RawWheelSink&) = delete;

    // Creates the sink window and registers it for raw mouse input; false on
    // failure (nothing stays registered then).
    bool start(Callback callback);
    // Unregisters and destroys the sink window.
    void stop();
    bool running() const { return window_ != nullptr; }
    HWND window() const { return window_; }

  private:
    static LRESULT CALLBACK window_proc(HWND, UINT, WPARAM, LPARAM);
    void handle_input(HRAWINPUT input);

    HWND window_ = nullptr;
    Callback callback_;
};

}  // namespace velmora::platform::win32
