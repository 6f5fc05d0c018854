// The cursor layer's window sequence (hidden owner, top-most, click-through,
// off the taskbar) read back with the plain Win32 getters.
#include "platform/win32/win32_windows.h"
#include "test_windows.h"

#include <gtest/gtest.h>

using namespace velmora::platform::win32;
using velmora::testing::TestWindow;
using velmora::testing::pump_messages;

namespace {
LONG ex_style(HWND w) { return GetWindowLongW(w, GWL_EXSTYLE); }
}  // namespace

TEST(Win32CursorLayer, StylesReadBackAndOwnerIsSet) {
    // The hidden 1 x 1 owner and the layer as the program creates them.
    TestWindow owner(WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 1, 1);
    TestWindow layer(WS_POPUP | WS_VISIBLE, WS_EX_APPWINDOW, 100, 100, 200, 150);
    ASSERT_FALSE(IsWindowVisible(owner.hwnd()));

    EXPECT_FALSE(set_skip_taskbar(layer.hwnd()));  // no owner yet: it would be on the taskbar
    ASSERT_TRUE(set_owner_window(layer.hwnd(), owner.hwnd()));
    ASSERT_TRUE(set_topmost(layer.hwnd()));
    ASSERT_TRUE(set_click_through(layer.hwnd(), true));
    EXPECT_TRUE(set_skip_taskbar(layer.hwnd()));
    pump_messages();

    const LONG style = ex_style(layer.hwnd());
    EXPECT_TRUE(style & WS_EX_LAYERED);
    EXPECT_TRUE(style & WS_EX_TRANSPARENT);
    EXPECT_TRUE(style & WS_EX_TOPMOST);
    EXPECT_FALSE(style & WS_EX_TOOLWINDOW);  // capture software lists the layer
    EXPECT_FALSE(style & WS_EX_APPWINDOW);
    EXPECT_EQ(GetWindow(layer.hwnd(), GW_OWNER), owner.hwnd());
    EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrW(layer.hwnd(), GWLP_HWNDPARENT)),
              owner.hwnd());
    EXPECT_FALSE(IsWindowVisible(owner.hwnd()));

    // Re-applying (as each show does) changes nothing.
    ASSERT_TRUE(set_click_through(layer.hwnd(), true));
    EXPECT_TRUE(set_skip_taskbar(layer.hwnd()));
    EXPECT_EQ(ex_style(layer.hwnd()), style);
    EXPECT_FALSE(set_skip_taskbar(nullptr));
}

// Wine restacks through the X server, so the answer can trail the last call.
HWND window_at_once_settled(POINT p, HWND expected) {
    HWND found = WindowFromPoint(p);
    for (int i = 0; i < 100 && found != expected; ++i) {
        pump_messages();
        Sleep(20);
        found = WindowFromPoint(p);
    }
    return found;
}

TEST(Win32CursorLayer, PointQueriesPassThroughTheLayer) {
    TestWindow game(WS_POPUP | WS_VISIBLE, 0, 300, 300, 300, 200);
    TestWindow owner(WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 1, 1);
    TestWindow layer(WS_POPUP | WS_VISIBLE, 0, 300, 300, 300, 200);
    pump_messages();
    const POINT inside{450, 400};
    ASSERT_EQ(window_at_once_settled(inside, layer.hwnd()), layer.hwnd());
    ASSERT_TRUE(set_owner_window(layer.hwnd(), owner.hwnd()));
    ASSERT_TRUE(set_click_through(layer.hwnd(), true));
    // A layered window needs its attributes before it is drawn at all.
    SetLayeredWindowAttributes(layer.hwnd(), 0, 255, LWA_ALPHA);
    pump_messages();
    EXPECT_EQ(window_at_once_settled(inside, game.hwnd()), game.hwnd());
}
