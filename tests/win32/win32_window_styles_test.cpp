// Owner, click-through, top-most, cursor and client rectangle, read back with
// the plain Win32 getters.
#include "platform/win32/win32_windows.h"
#include "test_windows.h"

#include <gtest/gtest.h>

using namespace velmora::platform::win32;
using velmora::testing::TestWindow;
using velmora::testing::wait_until;

namespace {
LONG_PTR ex_style(HWND w) { return GetWindowLongPtrW(w, GWL_EXSTYLE); }
}  // namespace

TEST(Win32WindowStyles, OwnerIsSetReplacedAndCleared) {
    TestWindow owner(WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 1, 1);
    TestWindow second_owner(WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 1, 1);
    TestWindow view(WS_POPUP | WS_VISIBLE, 0, 10, 10, 100, 100);
    const auto owner_of = [&] {
        return reinterpret_cast<HWND>(GetWindowLongPtrW(view.hwnd(), GWLP_HWNDPARENT));
    };
    ASSERT_EQ(owner_of(), nullptr);
    EXPECT_TRUE(set_owner_window(view.hwnd(), owner.hwnd()));
    EXPECT_EQ(owner_of(), owner.hwnd());
    EXPECT_EQ(GetWindow(view.hwnd(), GW_OWNER), owner.hwnd());
    EXPECT_TRUE(set_owner_window(view.hwnd(), second_owner.hwnd()));
    EXPECT_EQ(owner_of(), second_owner.hwnd());
    EXPECT_TRUE(set_owner_window(view.hwnd(), nullptr));
    EXPECT_EQ(owner_of(), nullptr);
    EXPECT_FALSE(set_owner_window(nullptr, owner.hwnd()));
}

TEST(Win32WindowStyles, ClickThroughDropsToolAndAppStylesAndAddsLayeredTransparentTopmost) {
    TestWindow layer(WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW | WS_EX_APPWINDOW, 0, 0, 50, 50);
    ASSERT_TRUE(set_click_through(layer.hwnd(), true));
    const LONG_PTR on = ex_style(layer.hwnd());
    EXPECT_FALSE(on & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(on & WS_EX_APPWINDOW);
    EXPECT_TRUE(on & WS_EX_LAYERED);
    EXPECT_TRUE(on & WS_EX_TRANSPARENT);
    EXPECT_TRUE(on & WS_EX_TOPMOST);

    ASSERT_TRUE(set_click_through(layer.hwnd(), false));
    const LONG_PTR off = ex_style(layer.hwnd());
    EXPECT_FALSE(off & WS_EX_TRANSPARENT);
    EXPECT_TRUE(off & WS_EX_LAYERED);
    EXPECT_FALSE(set_click_through(nullptr, true));
}

TEST(Win32WindowStyles, TopmostIsAppliedWithoutActivating) {
    TestWindow front(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 200, 200);
    TestWindow layer(WS_POPUP | WS_VISIBLE, 0, 20, 20, 50, 50);
    ASSERT_TRUE(bring_to_front(front.hwnd()));
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == front.hwnd(); }));
    ASSERT_FALSE(ex_style(layer.hwnd()) & WS_EX_TOPMOST);
    EXPECT_TRUE(set_topmost(layer.hwnd()));
    EXPECT_TRUE(ex_style(layer.hwnd()) & WS_EX_TOPMOST);
    EXPECT_EQ(GetForegroundWindow(), front.hwnd());
    EXPECT_FALSE(set_topmost(nullptr));
}

TEST(Win32WindowStyles, ClientRectangleIsInScreenPixels) {
    TestWindow borderless(WS_POPUP | WS_VISIBLE, 0, 100, 120, 200, 150);
    const auto r = client_rect_on_screen(borderless.hwnd());
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->left, 100);
    EXPECT_EQ(r->top, 120);
    EXPECT_EQ(r->right, 300);
    EXPECT_EQ(r->bottom, 270);

    // With a frame, the client area starts inside the window rectangle.
    TestWindow framed(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 120, 400, 300);
    RECT window{};
    GetWindowRect(framed.hwnd(), &window);
    const auto c = client_rect_on_screen(framed.hwnd());
    ASSERT_TRUE(c.has_value());
    EXPECT_GT(c->top, window.top);
    EXPECT_GE(c->left, window.left);
    EXPECT_LE(c->right, window.right);
    EXPECT_LT(c->right - c->left, 400);
    EXPECT_FALSE(client_rect_on_screen(nullptr).has_value());
}

TEST(Win32WindowStyles, CursorPositionFollowsTheSystemCursor) {
    ASSERT_TRUE(SetCursorPos(321, 234));
    EXPECT_TRUE(wait_until([] {
        const auto p = cursor_pos();
        return p && p->x == 321 && p->y == 234;
    }));
}
