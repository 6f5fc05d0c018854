#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace velmora {

// Canonical hotkey string ("Ctrl+Alt+F3", "Num+"), or "" when nothing usable is left.
QString normalize_hotkey_string(const QString& text);

// Virtual-key code → key name (96 entries) and its exact inverse.
const QMap<int, QString>& VK_TO_KEYNAME();
const QMap<QString, int>& KEY_TO_VK();

// Modifier names in their canonical order.
inline const QStringList MODIFIER_ORDER = {"Ctrl", "Alt", "Shift", "Win"};
// Virtual-key codes that count as that modifier being held.
const QList<int>& modifier_vks(const QString& modifier);

struct HotkeyParts {
    QStringList mods;  // leading "Ctrl"/"Alt"/"Shift"/"Win" pieces
    QString key;       // the rest, "Num+" kept whole
};
// Splits a normalised hotkey string back into modifiers and key.
HotkeyParts split_hotkey(const QString& hotkey);

// Whether a binding can ever fire: its key is in the key-name table or is a
// wheel direction.
bool hotkey_can_fire(const QString& hotkey);

}  // namespace velmora
