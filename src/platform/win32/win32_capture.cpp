#include "platform/win32/win32_capture.h"

#include "platform/win32/win32_windows.h"

#include <algorithm>

namespace velmora::platform::win32 {

namespace {
// Larger than any real screen: a corrupt rectangle must not allocate gigabytes.
constexpr int MAX_SIDE = 16384;
}  // namespace

bool capture_client_area(HWND window, CapturedPixels& out) {
    if (!window || !IsWindow(window) || IsIconic(window)) return false;
    const std::optional<RECT> rect = client_rect_on_screen(window);
    if (!rect) return false;
    const int w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) return false;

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
        ok = BitBlt(memory, 0, 0, w, h, screen, rect->left, rect->top, SRCCOPY) != 0;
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

}  // namespace velmora::platform::win32
