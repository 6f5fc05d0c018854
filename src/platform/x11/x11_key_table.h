#pragma once

#include <vector>

namespace velmora::platform::x11 {

// The X keysyms that make a Windows virtual-key code count as held: the
// program's key vocabulary (Windows codes) translated for X. Generic
// modifier codes (0x10-0x12) cover both sides; Enter covers the keypad Enter
// too, as it does on Windows. Empty for codes without an X counterpart.
const std::vector<unsigned long>& keysyms_for_vk(int vk);

}  // namespace velmora::platform::x11
