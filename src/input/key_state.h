#pragma once

#include <QStringList>

namespace velmora {

// Whether the key with this virtual-key code is held now (false where keys cannot be read).
bool _is_down(int vk);
// Held modifiers in the order Ctrl, Alt, Shift, Win.
QStringList _mods_now();

}  // namespace velmora
