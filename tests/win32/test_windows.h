#pragma once

// Windows the Win32 tests create and drive: an in-process test window and the
// stand-in game client process.

#include <windows.h>

#include <functional>
#include <string>

namespace velmora::testing {

// Folder of the running test executable (ragexe.exe is built beside it).
std::wstring exe_dir();
// Dispatches pending messages of this thread.
void pump_messages();
// Pumps messages until `done` holds or `timeout_ms` passed; the final answer.
bool wait_until(const std::function<bool()>& done, int timeout_ms = 5000);

// A top-level window of class "VelmoraTestWindow" owned by the test process.
class TestWindow {
  public:
    TestWindow(DWORD style, DWORD ex_style, int x, int y, int w, int h);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND hwnd() const { return hwnd_; }

  private:
    HWND hwnd_ = nullptr;
};

// ragexe.exe started as a separate process; its "Ragnarok" window and child.
class GameClient {
  public:
    GameClient();
    ~GameClient();
    GameClient(const GameClient&) = delete;
    GameClient& operator=(const GameClient&) = delete;
    bool started() const { return window_ != nullptr; }
    HWND window() const { return window_; }
    HWND child() const { return GetWindow(window_, GW_CHILD); }
    DWORD pid() const { return info_.dwProcessId; }

  private:
    PROCESS_INFORMATION info_{};
    HWND window_ = nullptr;
};

}  // namespace velmora::testing
