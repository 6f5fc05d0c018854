#include "platform/x11/x11_key_table.h"

#define XK_MISCELLANY
#define XK_LATIN1
#include <X11/keysymdef.h>

#include <unordered_map>

namespace velmora::platform::x11 {

namespace {

std::unordered_map<int, std::vector<unsigned long>> build_table() {
    std::unordered_map<int, std::vector<unsigned long>> t;
    for (int i = 0; i < 12; ++i) t[0x70 + i] = {static_cast<unsigned long>(XK_F1 + i)};
    // Letters: lower case is what the unshifted key carries in every layout.
    for (int i = 0; i < 26; ++i) t[0x41 + i] = {static_cast<unsigned long>(XK_a + i)};
    for (int i = 0; i < 10; ++i) t[0x30 + i] = {static_cast<unsigned long>(XK_0 + i)};
    for (int i = 0; i < 10; ++i) t[0x60 + i] = {static_cast<unsigned long>(XK_KP_0 + i)};
    const std::pair<int, std::vector<unsigned long>> named[] = {
        {0x20, {XK_space}},
        {0x09, {XK_Tab}},
        {0x1B, {XK_Escape}},
        {0x0D, {XK_Return, XK_KP_Enter}},
        {0x2D, {XK_Insert}},
        {0x2E, {XK_Delete}},
        {0x24, {XK_Home}},
        {0x23, {XK_End}},
        {0x21, {XK_Prior}},
        {0x22, {XK_Next}},
        {0x25, {XK_Left}},
        {0x26, {XK_Up}},
        {0x27, {XK_Right}},
        {0x28, {XK_Down}},
        {0x14, {XK_Caps_Lock}},
        {0x90, {XK_Num_Lock}},
        {0x91, {XK_Scroll_Lock}},
        {0x13, {XK_Pause}},
        {0x2C, {XK_Print}},
        {0x6A, {XK_KP_Multiply}},
        {0x6B, {XK_KP_Add}},
        {0x6D, {XK_KP_Subtract}},
        {0x6E, {XK_KP_Decimal}},
        {0x6F, {XK_KP_Divide}},
        {0xBA, {XK_semicolon}},
        {0xBB, {XK_equal}},
        {0xBC, {XK_comma}},
        {0xBD, {XK_minus}},
        {0xBE, {XK_period}},
        {0xBF, {XK_slash}},
        {0xC0, {XK_grave}},
        {0xDB, {XK_bracketleft}},
        {0xDC, {XK_backslash}},
        {0xDD, {XK_bracketright}},
        {0xDE, {XK_apostrophe}},
        {0x5B, {XK_Super_L}},
        {0x5C, {XK_Super_R}},
        {0x5D, {XK_Menu}},
        // Modifiers: generic, then left and right.
        {0x10, {XK_Shift_L, XK_Shift_R}},
        {0x11, {XK_Control_L, XK_Control_R}},
        {0x12, {XK_Alt_L, XK_Alt_R}},
        {0xA0, {XK_Shift_L}},
        {0xA1, {XK_Shift_R}},
        {0xA2, {XK_Control_L}},
        {0xA3, {XK_Control_R}},
        {0xA4, {XK_Alt_L}},
        {0xA5, {XK_Alt_R}},
    };
    for (const auto& [vk, syms] : named) t[vk] = syms;
    return t;
}

}  // namespace

const std::vector<unsigned long>& keysyms_for_vk(int vk) {
    static const auto table = build_table();
    static const std::vector<unsigned long> none;
    const auto it = table.find(vk);
    return it == table.end() ? none : it->second;
}

}  // namespace velmora::platform::x11
