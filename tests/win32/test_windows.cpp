#include "test_windows.h"

#include <chrono>

namespace velmora::testing {

std::wstring exe_dir() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path);
    return dir.substr(0, dir.find_last_of(L"\\/"));
}

void pump_messages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool wait_until(const std::function<bool()>& done, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        pump_messages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

TestWindow::TestWindow(DWORD style, DWORD ex_style, int x, int y, int w, int h) {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = L"VelmoraTestWindow";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    hwnd_ = CreateWindowExW(ex_style, L"VelmoraTestWindow", L"test", style, x, y, w, h, nullptr,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
    pump_messages();
}

TestWindow::~TestWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    pump_messages();
}

GameClient::GameClient() {
    std::wstring command = L"\"" + exe_dir() + L"\\ragexe.exe\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &info_))
        return;
    WaitForInputIdle(info_.hProcess, 10000);
    wait_until(
        [this] {
            for (HWND w = FindWindowW(L"Ragnarok", nullptr); w;
                 w = FindWindowExW(nullptr, w, L"Ragnarok", nullptr)) {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid == info_.dwProcessId && IsWindowVisible(w)) {
                    window_ = w;
                    return true;
                }
            }
            return false;
        },
        10000);
}

GameClient::~GameClient() {
    if (!info_.hProcess) return;
    if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(info_.hProcess, 5000) != WAIT_OBJECT_0)
        TerminateProcess(info_.hProcess, 1);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

}  // namespace velmora::testing
