#pragma once

// Copies a window's client area off the screen, written against Win32 and std
// types only so the same code runs in the Wine tests.

#include <windows.h>

#include <cstdint>
#include <vector>

namespace velmora::platform::win32 {

struct CapturedPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // top-down rows, 0xAARRGGBB with alpha 0xFF
};

// The client area as shown on screen (the game is in front when this is
// asked); parts outside the virtual screen are black. False for no window, a
// minimised one, an empty or absurd client area, or a failed copy.
bool capture_client_area(HWND window, CapturedPixels& out);

// The part of the client area at (x, y), w by h client pixels, clipped to the
// area; `out` starts at the clipped part's top-left corner. Copies only that
// part off the screen (a status box, not a 4k client). False as above, or
// when nothing of the part lies inside the area.
bool capture_client_part(HWND window, int x, int y, int w, int h, CapturedPixels& out);

}  // namespace velmora::platform::win32
