// Capture of a window's client area off the screen.
#include "platform/win32/win32_capture.h"
#include "test_windows.h"

#include <gtest/gtest.h>

using namespace velmora::platform::win32;
using velmora::testing::TestWindow;
using velmora::testing::pump_messages;
using velmora::testing::wait_until;

namespace {

std::uint32_t pixel(const CapturedPixels& c, int x, int y) {
    return c.pixels[size_t(y) * size_t(c.width) + size_t(x)];
}

void paint(HWND window, COLORREF colour) {
    HDC dc = GetDC(window);
    RECT r{};
    GetClientRect(window, &r);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    GdiFlush();
    ReleaseDC(window, dc);
}

}  // namespace

TEST(Win32Capture, CopiesTheClientAreaAsShown) {
    TestWindow w(WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, 60, 70, 160, 90);
    ASSERT_NE(w.hwnd(), nullptr);
    CapturedPixels c;
    const bool red = wait_until([&] {
        paint(w.hwnd(), RGB(200, 30, 40));
        pump_messages();
        return capture_client_area(w.hwnd(), c) && pixel(c, 80, 45) == 0xFFC81E28u;
    });
    ASSERT_TRUE(red);
    EXPECT_EQ(c.width, 160);
    EXPECT_EQ(c.height, 90);
    EXPECT_EQ(c.pixels.size(), size_t(160 * 90));
    EXPECT_EQ(pixel(c, 0, 0), 0xFFC81E28u);
    EXPECT_EQ(pixel(c, 159, 89), 0xFFC81E28u);
}

// A part copies only its pixels, clipped to the client area.
TEST(Win32Capture, CopiesAPartOfTheClientArea) {
    TestWindow w(WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, 60, 70, 160, 90);
    ASSERT_NE(w.hwnd(), nullptr);
    const auto paint_halves = [&] {
        HDC dc = GetDC(w.hwnd());
        RECT left{0, 0, 80, 90}, right{80, 0, 160, 90};
        HBRUSH red = CreateSolidBrush(RGB(200, 30, 40)), blue = CreateSolidBrush(RGB(20, 40, 220));
        FillRect(dc, &left, red);
        FillRect(dc, &right, blue);
        DeleteObject(red);
        DeleteObject(blue);
        GdiFlush();
        ReleaseDC(w.hwnd(), dc);
    };
    CapturedPixels c;
    const bool seen = wait_until([&] {
        paint_halves();
        pump_messages();
        return capture_client_part(w.hwnd(), 70, 10, 20, 30, c) && c.width == 20 &&
               pixel(c, 0, 0) == 0xFFC81E28u && pixel(c, 19, 29) == 0xFF1428DCu;
    });
    ASSERT_TRUE(seen);
    EXPECT_EQ(c.height, 30);
    EXPECT_EQ(pixel(c, 9, 5), 0xFFC81E28u);
    EXPECT_EQ(pixel(c, 10, 5), 0xFF1428DCu);
    // Clipped to the area: starts at its corner, ends at its edges.
    ASSERT_TRUE(capture_client_part(w.hwnd(), -10, -5, 30, 20, c));
    EXPECT_EQ(c.width, 20);
    EXPECT_EQ(c.height, 15);
    ASSERT_TRUE(capture_client_part(w.hwnd(), 150, 80, 50, 50, c));
    EXPECT_EQ(c.width, 10);
    EXPECT_EQ(c.height, 10);
    EXPECT_FALSE(capture_client_part(w.hwnd(), 200, 10, 20, 20, c));
    EXPECT_FALSE(capture_client_part(w.hwnd(), 10, 10, 0, 20, c));
}

TEST(Win32Capture, RefusesWhatCannotBeCaptured) {
    CapturedPixels c;
    EXPECT_FALSE(capture_client_area(nullptr, c));
    HWND gone = nullptr;
    {
        TestWindow w(WS_POPUP | WS_VISIBLE, 0, 10, 10, 50, 50);
        gone = w.hwnd();
    }
    EXPECT_FALSE(capture_client_area(gone, c));
    TestWindow empty(WS_POPUP | WS_VISIBLE, 0, 10, 10, 0, 0);
    EXPECT_FALSE(capture_client_area(empty.hwnd(), c));
    TestWindow minimised(WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_MINIMIZE, 0, 10, 10, 200, 100);
    EXPECT_FALSE(capture_client_area(minimised.hwnd(), c));
}
