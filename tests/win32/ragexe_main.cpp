// Stand-in game client for the Win32 tests: a window of class "Ragnarok" with a
// child control, in a process whose image is ragexe.exe. With
// VELMORA_DUMP_ARGS=<file> it writes its parsed arguments there instead.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

namespace {

int dump_args(const wchar_t* path) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    FILE* f = _wfopen(path, L"wb");
    if (!f || !argv) return 1;
    // One argument per line, UTF-16, so the test can compare exactly.
    for (int i = 0; i < argc; ++i) {
        fwrite(argv[i], sizeof(wchar_t), wcslen(argv[i]), f);
        fwrite(L"\n", sizeof(wchar_t), 1, f);
    }
    fclose(f);
    LocalFree(argv);
    return 0;
}

LRESULT CALLBACK game_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    if (msg == WM_TIMER) {  // never outlive a crashed test run
        DestroyWindow(w);
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace

int main() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    wchar_t dump_path[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"VELMORA_DUMP_ARGS", dump_path, MAX_PATH) > 0)
        return dump_args(dump_path);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = game_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"Ragnarok";
    if (!RegisterClassExW(&wc)) return 1;
    HWND game = CreateWindowExW(0, L"Ragnarok", L"Ragnarok", WS_OVERLAPPEDWINDOW, 200, 150, 640,
                                480, nullptr, nullptr, instance, nullptr);
    if (!game) return 1;
    CreateWindowExW(0, L"STATIC", L"chat", WS_CHILD | WS_VISIBLE, 10, 10, 200, 40, game, nullptr,
                    instance, nullptr);
    ShowWindow(game, SW_SHOWNORMAL);
    SetForegroundWindow(game);
    // A minute unless the test asks for longer (VELMORA_GAME_SECONDS).
    wchar_t seconds[16] = {};
    UINT lifetime_ms = 60000;
    if (GetEnvironmentVariableW(L"VELMORA_GAME_SECONDS", seconds, 16) > 0 && _wtoi(seconds) > 0)
        lifetime_ms = UINT(_wtoi(seconds)) * 1000;
    SetTimer(game, 1, lifetime_ms, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
