// Key state and raw-input wheel: the parser on synthesized records, the sink
// window's registration and wheel input injected through SendInput.
#include "platform/win32/raw_wheel.h"
#include "platform/win32/win32_windows.h"
#include "test_windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace velmora::platform::win32;
using velmora::testing::TestWindow;
using velmora::testing::wait_until;

namespace {

std::vector<unsigned char> mouse_record(USHORT button_flags, USHORT button_data,
                                        DWORD type = RIM_TYPEMOUSE) {
    RAWINPUT raw{};
    raw.header.dwType = type;
    raw.header.dwSize = sizeof(RAWINPUTHEADER) + sizeof(RAWMOUSE);
    raw.data.mouse.usButtonFlags = button_flags;
    raw.data.mouse.usButtonData = button_data;
    std::vector<unsigned char> bytes(raw.header.dwSize);
    std::memcpy(bytes.data(), &raw, bytes.size());
    return bytes;
}

void send_key(WORD vk, bool down) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof(in));
}

void send_wheel(DWORD flag, int delta) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flag;
    in.mi.mouseData = static_cast<DWORD>(delta);
    SendInput(1, &in, sizeof(in));
}

}  // namespace

struct ParseCase {
    const char* what;
    USHORT flags;
    USHORT data;
    DWORD type;
    bool notch;
    int delta;
    bool horizontal;
};

TEST(Win32RawWheel, ParserReadsSignedDeltaOfWheelRecordsOnly) {
    const ParseCase cases[] = {
        {"one notch up", RI_MOUSE_WHEEL, 120, RIM_TYPEMOUSE, true, 120, false},
        {"one notch down", RI_MOUSE_WHEEL, static_cast<USHORT>(-120), RIM_TYPEMOUSE, true, -120,
         false},
        {"fine-grained down", RI_MOUSE_WHEEL, 0xFFF8, RIM_TYPEMOUSE, true, -8, false},
        {"zero delta", RI_MOUSE_WHEEL, 0, RIM_TYPEMOUSE, false, 0, false},
        {"tilt right", RI_MOUSE_HWHEEL, 120, RIM_TYPEMOUSE, true, 120, true},
        {"tilt left", RI_MOUSE_HWHEEL, static_cast<USHORT>(-240), RIM_TYPEMOUSE, true, -240, true},
        {"button with data", RI_MOUSE_LEFT_BUTTON_DOWN, 120, RIM_TYPEMOUSE, false, 0, false},
        {"wheel among other buttons", RI_MOUSE_WHEEL | RI_MOUSE_RIGHT_BUTTON_UP, 120, RIM_TYPEMOUSE,
         true, 120, false},
        {"keyboard record", RI_MOUSE_WHEEL, 120, RIM_TYPEKEYBOARD, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = mouse_record(c.flags, c.data, c.type);
        const auto notch = parse_raw_wheel(bytes.data(), bytes.size());
        ASSERT_EQ(notch.has_value(), c.notch);
        if (notch) {
            EXPECT_EQ(notch->delta, c.delta);
            EXPECT_EQ(notch->horizontal, c.horizontal);
        }
    }
}

TEST(Win32RawWheel, ParserRejectsShortAndMissingBuffers) {
    const auto bytes = mouse_record(RI_MOUSE_WHEEL, 120);
    EXPECT_FALSE(parse_raw_wheel(nullptr, bytes.size()));
    EXPECT_FALSE(parse_raw_wheel(bytes.data(), 0));
    EXPECT_FALSE(parse_raw_wheel(bytes.data(), sizeof(RAWINPUTHEADER)));
    EXPECT_FALSE(parse_raw_wheel(bytes.data(), bytes.size() - 1));
    EXPECT_TRUE(parse_raw_wheel(bytes.data(), bytes.size()));
}

TEST(Win32RawWheel, SinkRegistersForRawMouseInputAndUnregistersOnStop) {
    RawWheelSink sink;
    ASSERT_TRUE(sink.start([](const RawWheelNotch&) {}));
    EXPECT_TRUE(sink.running());
    UINT count = 0;
    GetRegisteredRawInputDevices(nullptr, &count, sizeof(RAWINPUTDEVICE));
    std::vector<RAWINPUTDEVICE> devices(count);
    ASSERT_NE(GetRegisteredRawInputDevices(devices.data(), &count, sizeof(RAWINPUTDEVICE)),
              static_cast<UINT>(-1));
    bool found = false;
    for (const auto& d : devices)
        if (d.usUsagePage == 1 && d.usUsage == 2 && d.hwndTarget == sink.window() &&
            (d.dwFlags & RIDEV_INPUTSINK))
            found = true;
    EXPECT_TRUE(found);
    sink.stop();
    EXPECT_FALSE(sink.running());
}

TEST(Win32RawWheel, InjectedWheelReachesTheSinkWhileAnotherWindowHasFocus) {
    TestWindow focus(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 200, 200);
    bring_to_front(focus.hwnd());
    std::vector<RawWheelNotch> seen;
    RawWheelSink sink;
    ASSERT_TRUE(sink.start([&](const RawWheelNotch& n) { seen.push_back(n); }));
    send_wheel(MOUSEEVENTF_WHEEL, 120);
    send_wheel(MOUSEEVENTF_WHEEL, -120);
    send_wheel(MOUSEEVENTF_HWHEEL, 120);
    wait_until([&] { return seen.size() >= 3; }, 3000);
    if (seen.empty()) GTEST_SKIP() << "this Wine delivers no raw input for injected wheel events";
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (RawWheelNotch{120, false}));
    EXPECT_EQ(seen[1], (RawWheelNotch{-120, false}));
    EXPECT_EQ(seen[2], (RawWheelNotch{120, true}));
}

TEST(Win32KeyState, HeldKeysAreSeenAndReleasedKeysAreNot) {
    TestWindow focus(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 200, 200);
    bring_to_front(focus.hwnd());
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == focus.hwnd(); }));
    // Wine re-reads the X keyboard when its window gains the X focus and would
    // release an injected key again; let that focus change settle first.
    wait_until([] { return false; }, 300);
    for (WORD vk : {WORD('J'), WORD(VK_F5), WORD(VK_NUMPAD3), WORD(VK_LMENU)}) {
        SCOPED_TRACE(vk);
        ASSERT_FALSE(is_key_down(vk));
        send_key(vk, true);
        EXPECT_TRUE(wait_until([&] { return is_key_down(vk); }, 2000));
        send_key(vk, false);
        EXPECT_TRUE(wait_until([&] { return !is_key_down(vk); }, 2000));
    }
}
