#pragma once

#include <QStringList>

namespace velmora {

// Whether the key with this virtual-key code is held now (false where keys cannot be read).
bool is_down(int vk);
// Held modifiers in the order Ctrl, Alt, Shift, Win.
QStringList mods_now();

}  // namespace velmora
