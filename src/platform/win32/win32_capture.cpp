#include "platform/win32/win32_capture.h"

#include "platform/win32/win32_windows.h"

#include <algorithm>

namespace velmora::platform::win32 {

namespace {
// Larger than any real screen: a corrupt rectangle must not allocate gigabytes.
constexpr int MAX_SIDE = 16384;

// Copies w by h screen pixels from (left, top); outside the screen black.
bool copy_screen(int left, int top, int w, int h, CapturedPixels& out) {
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = memory ? CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    bool ok = false;
    if (bitmap && bits) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        // Black first: BitBlt leaves what lies outside the screen untouched.
        PatBlt(memory, 0, 0, w, h, BLACKNESS);
        // The screen, not the window's DC: games drawing through DirectX leave
        // their window DC empty.
        ok = BitBlt(memory, 0, 0, w, h, screen, left, top, SRCCOPY) != 0;
        GdiFlush();
        if (ok) {
            out.width = w;
            out.height = h;
            const auto* src = static_cast<const std::uint32_t*>(bits);
            out.pixels.assign(src, src + size_t(w) * size_t(h));
            for (std::uint32_t& p : out.pixels) p |= 0xFF000000u;
        }
        SelectObject(memory, previous);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

}  // namespace

bool capture_client_area(HWND window, CapturedPixels& out) {
    return capture_client_part(window, 0, 0, MAX_SIDE, MAX_SIDE, out);
}

bool capture_client_part(HWND window, int x, int y, int w, int h, CapturedPixels& out) {
    if (!window || !IsWindow(window) || IsIconic(window)) return false;
    const std::optional<RECT> rect = client_rect_on_screen(window);
    if (!rect) return false;
    const int cw = rect->right - rect->left, ch = rect->bottom - rect->top;
    if (cw <= 0 || ch <= 0 || cw > MAX_SIDE || ch > MAX_SIDE) return false;
    if (w <= 0 || h <= 0) return false;
    const int left = std::max(0, x), top = std::max(0, y);
    const int right = int(std::min<long long>(cw, (long long)x + w));
    const int bottom = int(std::min<long long>(ch, (long long)y + h));
    if (right <= left || bottom <= top) return false;
    return copy_screen(rect->left + left, rect->top + top, right - left, bottom - top, out);
}

}  // namespace velmora::platform::win32
