// Foreground, root, process and class queries against a real stand-in game
// client process and a window of the test process.
#include "platform/win32/win32_windows.h"
#include "test_windows.h"

#include <gtest/gtest.h>

using namespace velmora::platform::win32;
using velmora::testing::GameClient;
using velmora::testing::TestWindow;
using velmora::testing::wait_until;

namespace {
std::wstring own_image_name() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return lower_file_name(path);
}
}  // namespace

TEST(Win32WindowQueries, GameClientInFrontIsRecognisedByProcessAndClass) {
    GameClient game;
    ASSERT_TRUE(game.started()) << "ragexe.exe did not show its window";
    ASSERT_TRUE(bring_to_front(game.window()));
    ASSERT_TRUE(wait_until([&] { return foreground_window() == game.window(); }));

    const HWND fg = foreground_window();
    EXPECT_EQ(window_process_id(fg), game.pid());
    EXPECT_EQ(window_class_name(fg), L"Ragnarok");
    EXPECT_EQ(process_image_name(game.pid()), L"ragexe.exe");
    EXPECT_EQ(snapshot_process_image_name(game.pid()), L"ragexe.exe");
}

TEST(Win32WindowQueries, ForegroundSwitchesToAnotherProcessWindow) {
    GameClient game;
    ASSERT_TRUE(game.started());
    TestWindow other(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 50, 50, 300, 200);
    ASSERT_TRUE(bring_to_front(other.hwnd()));
    ASSERT_TRUE(wait_until([&] { return foreground_window() == other.hwnd(); }));
    EXPECT_EQ(window_process_id(other.hwnd()), GetCurrentProcessId());
    EXPECT_EQ(window_class_name(other.hwnd()), L"VelmoraTestWindow");
    EXPECT_EQ(process_image_name(GetCurrentProcessId()), own_image_name());

    // Under Wine the X window manager's late focus events can hand the focus
    // back once; asking again until it sticks is what a user's click does.
    EXPECT_TRUE(wait_until([&] {
        bring_to_front(game.window());
        return foreground_window() == game.window();
    }));
}

TEST(Win32WindowQueries, ChildWindowNormalisesToItsTopLevelRoot) {
    GameClient game;
    ASSERT_TRUE(game.started());
    const HWND child = game.child();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(root_window(child), game.window());
    EXPECT_EQ(root_window(game.window()), game.window());
    // The class of a child's root is the game's, not the control's.
    EXPECT_EQ(window_class_name(child), L"Ragnarok");
}

TEST(Win32WindowQueries, MissingWindowsAndProcessesGiveEmptyAnswers) {
    EXPECT_EQ(root_window(nullptr), nullptr);
    EXPECT_EQ(window_process_id(nullptr), 0u);
    EXPECT_EQ(window_class_name(nullptr), L"");
    EXPECT_EQ(process_image_name(0), L"");
    // A pid no process has: both lookups come back empty.
    EXPECT_EQ(process_image_name(0x7FFFFFF0), L"");
    const HWND stale = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7FFF0001));
    EXPECT_EQ(window_process_id(stale), 0u);
    EXPECT_EQ(window_class_name(stale), L"");
}

TEST(Win32WindowQueries, FileNameIsLowerCasedAfterEitherSeparator) {
    EXPECT_EQ(lower_file_name(L"C:\\Games\\RO\\RAGEXE.EXE"), L"ragexe.exe");
    EXPECT_EQ(lower_file_name(L"/opt/ro/Ragexe.exe"), L"ragexe.exe");
    EXPECT_EQ(lower_file_name(L"Sakexe.exe"), L"sakexe.exe");
    EXPECT_EQ(lower_file_name(L"C:\\dir\\"), L"");
}
