#pragma once

#include <QString>
#include <Qt>

namespace velmora {

// The hotkey string a key press gives in the key capture dialog (normalised),
// or "" when the press names nothing usable. Escape, Backspace, CapsLock and
// lone modifiers are the dialog's own business and are not handled here.
QString captured_key_combo(int qt_key, Qt::KeyboardModifiers modifiers, const QString& text);

// The modifier names of a set of Qt modifier flags, in hotkey order (Meta is "Win").
QStringList modifier_names(Qt::KeyboardModifiers modifiers);

// "WheelUp" with dy > 0, "WheelDown" otherwise, after the held modifiers; normalised.
QString captured_wheel_combo(int dy, const QStringList& modifiers);

}  // namespace velmora
