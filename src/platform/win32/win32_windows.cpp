#include "platform/win32/win32_windows.h"

#include <tlhelp32.h>

#include <cwctype>

namespace velmora::platform::win32 {

namespace {

std::wstring trimmed(const std::wstring& s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end && std::iswspace(s[begin])) ++begin;
    while (end > begin && std::iswspace(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

// Closes a Win32 handle when it leaves scope.
class HandleGuard {
  public:
    explicit HandleGuard(HANDLE h) : h_(h) {}
    ~HandleGuard() {
        if (h_ && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    HandleGuard(const HandleGuard&) = delete;
    HandleGuard& operator=(const HandleGuard&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ && h_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE h_;
};

constexpr UINT TOPMOST_FLAGS = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED;

}  // namespace

HWND root_window(HWND window) {
    if (!window) return nullptr;
    HWND root = GetAncestor(window, GA_ROOT);
    return root ? root : window;
}

HWND foreground_window() { return root_window(GetForegroundWindow()); }

DWORD window_process_id(HWND window) {
    if (!window) return 0;
    DWORD pid = 0;
    if (!GetWindowThreadProcessId(window, &pid)) return 0;
    return pid;
}

std::wstring window_class_name(HWND window) {
    HWND root = root_window(window);
    if (!root) return {};
    wchar_t buffer[256] = {};
    const int n = GetClassNameW(root, buffer, 256);
    if (n <= 0) return {};
    return trimmed(std::wstring(buffer, static_cast<std::size_t>(n)));
}

std::wstring lower_file_name(const std::wstring& path) {
    const auto cut = path.find_last_of(L"\\/");
    std::wstring name = cut == std::wstring::npos ? path : path.substr(cut + 1);
    if (!name.empty()) CharLowerBuffW(name.data(), static_cast<DWORD>(name.size()));
    return name;
}

std::wstring snapshot_process_image_name(DWORD pid) {
    HandleGuard snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid()) return {};
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL ok = Process32FirstW(snapshot.get(), &entry); ok;
         ok = Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == pid) return lower_file_name(entry.szExeFile);
    }
    return {};
}

std::wstring process_image_name(DWORD pid) {
    if (pid == 0) return {};
    // The snapshot answer comes first: it is the fall-back for every way the
    // direct query can fail (protected or elevated processes refuse to open).
    const std::wstring fallback = snapshot_process_image_name(pid);
    HandleGuard process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process.valid()) return fallback;
    wchar_t buffer[260] = {};
    DWORD size = 260;
    if (!QueryFullProcessImageNameW(process.get(), 0, buffer, &size) || size == 0) return fallback;
    const std::wstring name = lower_file_name(std::wstring(buffer, size));
    return name.empty() ? fallback : name;
}

bool set_owner_window(HWND window, HWND owner) {
    if (!window) return false;
    // 0 is also a valid previous owner, so success is told by the last error.
    SetLastError(0);
    SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    return GetLastError() == 0;
}

bool bring_to_front(HWND window) { return window && SetForegroundWindow(window) != 0; }

bool allow_foreground(DWORD pid) { return pid && AllowSetForegroundWindow(pid) != 0; }

bool set_topmost(HWND window) {
    return window && SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, TOPMOST_FLAGS) != 0;
}

bool set_click_through(HWND window, bool enabled) {
    if (!window) return false;
    SetLastError(0);
    LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    if (style == 0 && GetLastError() != 0) return false;
    if (enabled) {
        style &= ~static_cast<LONG_PTR>(WS_EX_TOOLWINDOW | WS_EX_APPWINDOW);
        style |= WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST;
    } else {
        // Layered stays: a translucent window needs it to draw at all.
        style &= ~static_cast<LONG_PTR>(WS_EX_TRANSPARENT);
    }
    SetLastError(0);
    SetWindowLongPtrW(window, GWL_EXSTYLE, style);
    if (GetLastError() != 0) return false;
    return set_topmost(window);
}

bool set_no_activate(HWND window) {
    if (!window) return false;
    SetLastError(0);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    if (style == 0 && GetLastError() != 0) return false;
    if (style & WS_EX_NOACTIVATE) return true;
    SetLastError(0);
    SetWindowLongPtrW(window, GWL_EXSTYLE, style | WS_EX_NOACTIVATE);
    return GetLastError() == 0;
}

bool set_skip_taskbar(HWND window) {
    if (!window) return false;
    SetLastError(0);
    LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    if (style == 0 && GetLastError() != 0) return false;
    const LONG_PTR cleared = style & ~static_cast<LONG_PTR>(WS_EX_TOOLWINDOW | WS_EX_APPWINDOW);
    if (cleared != style) {
        SetLastError(0);
        SetWindowLongPtrW(window, GWL_EXSTYLE, cleared);
        if (GetLastError() != 0) return false;
    }
    return GetWindow(window, GW_OWNER) != nullptr;
}

bool process_window_over(DWORD pid, const RECT& area) {
    struct Search {
        DWORD pid;
        RECT area;
        bool found = false;
    } search{pid, area};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != s.pid || !IsWindowVisible(window) || IsIconic(window)) return TRUE;
            RECT r{}, common{};
            if (GetWindowRect(window, &r) && IntersectRect(&common, &r, &s.area)) {
                s.found = true;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::optional<POINT> cursor_pos() {
    POINT p{};
    if (!GetCursorPos(&p)) return std::nullopt;
    return p;
}

std::optional<RECT> client_rect_on_screen(HWND window) {
    if (!window) return std::nullopt;
    RECT client{};
    if (!GetClientRect(window, &client)) return std::nullopt;
    POINT top_left{client.left, client.top};
    POINT bottom_right{client.right, client.bottom};
    if (!ClientToScreen(window, &top_left) || !ClientToScreen(window, &bottom_right))
        return std::nullopt;
    return RECT{top_left.x, top_left.y, bottom_right.x, bottom_right.y};
}

bool is_key_down(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

}  // namespace velmora::platform::win32
