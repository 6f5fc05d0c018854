/*
 * Brings hotkey text into one canonical spelling and maps key names to Windows virtual-key codes
 * and back. normalize_hotkey_string cuts the text at plus signs, takes the last piece as the key
 * and the others as modifiers; split_hotkey takes such a string apart again, and hotkey_can_fire
 * uses both plus the key table. Because "+" is also part of the name "Num+", that name is swapped
 * for a placeholder before each split.
 */
#include "base/hotkey_string.h"

#include <QHash>
#include <QRegularExpression>

namespace velmora {

namespace {

const QString PLACEHOLDER = QStringLiteral("NumPlus");

// Turns "Ctrl+Num+" into "Ctrl+NumPlus", which then splits into two pieces instead of losing its
// last plus.
QString protect_num_plus(QString s) {
    s.replace(QStringLiteral("NUM+"), PLACEHOLDER);
    s.replace(QStringLiteral("Num+"), PLACEHOLDER);
    s.replace(QStringLiteral("num+"), PLACEHOLDER);
    return s;
}

// Looked up with upper-case text, so a new entry needs an upper-case key to be found.
const QHash<QString, QString>& aliases() {
    static const QHash<QString, QString> table = {
        {"SPACE", "Space"},        {"TAB", "Tab"},
        {"ESC", "Esc"},            {"ESCAPE", "Esc"},
        {"ENTER", "Enter"},        {"RETURN", "Enter"},
        {"INSERT", "Insert"},      {"INS", "Insert"},
        {"DELETE", "Delete"},      {"DEL", "Delete"},
        {"HOME", "Home"},          {"END", "End"},
        {"PAGEUP", "PageUp"},      {"PGUP", "PageUp"},
        {"PAGEDOWN", "PageDown"},  {"PGDN", "PageDown"},
        {"PGDOWN", "PageDown"},    {"LEFT", "Left"},
        {"RIGHT", "Right"},        {"UP", "Up"},
        {"DOWN", "Down"},          {"CAPSLOCK", "CapsLock"},
        {"NUMLOCK", "NumLock"},    {"SCROLLLOCK", "ScrollLock"},
        {"PRINTSCREEN", "PrintScreen"}, {"PRNTSCR", "PrintScreen"},
        {"PRTSC", "PrintScreen"},  {"PAUSE", "Pause"},
        {"APPS", "Apps"},          {"WHEELUP", "WheelUp"},
        {"MOUSEWHEELUP", "WheelUp"}, {"MWHEELUP", "WheelUp"},
        {"WHEELDOWN", "WheelDown"}, {"MOUSEWHEELDOWN", "WheelDown"},
        {"MWHEELDOWN", "WheelDown"},
    };
    return table;
}

// An empty result means the piece is no modifier, and the caller drops it.
QString canonical_modifier(const QString& candidate) {
    const QString u = candidate.toUpper();
    if (u == "CTRL" || u == "CONTROL") return "Ctrl";
    if (u == "ALT") return "Alt";
    if (u == "SHIFT") return "Shift";
    if (u == "WIN" || u == "WINDOWS") return "Win";
    return {};
}

bool all_digits(QStringView s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Digits without leading zeros ("007" → "7", "0" stays "0").
QString strip_leading_zeros(QString digits) {
    // The i + 1 bound spares the last digit, so "000" ends as "0".
    int i = 0;
    while (i + 1 < digits.size() && digits[i] == '0') ++i;
    return digits.mid(i);
}

QString canonical_key(const QString& key) {
    // Has to come before toUpper(), since the placeholder is matched by exact case.
    if (key == PLACEHOLDER) return QStringLiteral("Num+");
    const QString k = key.toUpper();
    // "f05" becomes "F5"; a lone "F" fails the size test and is handled as a single character.
    if (k.size() > 1 && k.startsWith('F') && all_digits(QStringView(k).mid(1)))
        return "F" + strip_leading_zeros(k.mid(1));
    // "numpad07" becomes "Num7", the spelling the virtual-key table uses.
    if (k.size() > 6 && k.startsWith(QStringLiteral("NUMPAD")) && all_digits(QStringView(k).mid(6)))
        return "Num" + strip_leading_zeros(k.mid(6));
    if (auto it = aliases().constFind(k); it != aliases().constEnd()) return it.value();
    if (k.size() == 1) return k;
    // Names not listed above still get a fixed form: "num5" becomes "Num5".
    return k.left(1) + k.mid(1).toLower();
}

}  // namespace

QString normalize_hotkey_string(const QString& text) {
    QString s = text.trimmed();
    if (s.isEmpty()) return {};
    s = protect_num_plus(s);
    // Every kind of white space goes, not just the blank: a tab inside a
    // piece would otherwise survive once and vanish on the next pass.
    // Compiled once per thread: every save normalises every key of every preset.
    static thread_local const QRegularExpression white_space(QStringLiteral("\\s"));
    s.remove(white_space);
    QStringList pieces;
    for (const QString& piece : s.split('+'))
        if (!piece.trimmed().isEmpty()) pieces << piece;
    if (pieces.isEmpty()) return {};

    // The last piece is the key even when it names a modifier, so "ctrl" alone gives "Ctrl".
    const QString key = canonical_key(pieces.takeLast());
    QStringList mods;
    for (const QString& candidate : pieces) {
        const QString mod = canonical_modifier(candidate);
        // Unknown pieces and repeats vanish: "foo+ctrl+control+a" gives "Ctrl+A".
        if (!mod.isEmpty() && !mods.contains(mod)) mods << mod;
    }
    QStringList ordered;
    // Walking the fixed order sorts the modifiers, so "shift+ctrl+a" and "ctrl+shift+a" both give
    // "Ctrl+Shift+A".
    for (const QString& m : MODIFIER_ORDER)
        if (mods.contains(m)) ordered << m;
    ordered << key;
    QString out = ordered.join('+');
    out.replace(PLACEHOLDER, QStringLiteral("Num+"));
    return out;
}

const QMap<int, QString>& VK_TO_KEYNAME() {
    static const QMap<int, QString> table = [] {
        QMap<int, QString> t;
        // Runs from 0x70 for F1 to 0x7B for F12. "F13" still normalises, but has no entry here and
        // so cannot fire.
        for (int i = 0; i < 12; ++i) t[0x70 + i] = QStringLiteral("F%1").arg(i + 1);
        for (int i = 0; i < 26; ++i) t[0x41 + i] = QString(QChar('A' + i));
        for (int i = 0; i < 10; ++i) t[0x30 + i] = QString(QChar('0' + i));
        for (int i = 0; i < 10; ++i) t[0x60 + i] = QStringLiteral("Num%1").arg(i);
        const std::pair<int, const char*> named[] = {
            {0x20, "Space"},    {0x09, "Tab"},       {0x1B, "Esc"},       {0x0D, "Enter"},
            {0x2D, "Insert"},   {0x2E, "Delete"},    {0x24, "Home"},      {0x23, "End"},
            {0x21, "PageUp"},   {0x22, "PageDown"},  {0x25, "Left"},      {0x26, "Up"},
            {0x27, "Right"},    {0x28, "Down"},      {0x14, "CapsLock"},  {0x90, "NumLock"},
            {0x91, "ScrollLock"}, {0x13, "Pause"},   {0x2C, "PrintScreen"}, {0x6A, "Num*"},
            {0x6B, "Num+"},     {0x6D, "Num-"},      {0x6E, "Num."},      {0x6F, "Num/"},
            {0xBA, ";"},        {0xBB, "="},         {0xBC, ","},         {0xBD, "-"},
            {0xBE, "."},        {0xBF, "/"},         {0xC0, "`"},         {0xDB, "["},
            {0xDC, "\\"},       {0xDD, "]"},         {0xDE, "'"},         {0x5B, "LWin"},
            {0x5C, "RWin"},     {0x5D, "Apps"},
        };
        for (const auto& [vk, name] : named) t[vk] = QString::fromLatin1(name);
        return t;
    }();
    return table;
}

const QMap<QString, int>& KEY_TO_VK() {
    static const QMap<QString, int> table = [] {
        QMap<QString, int> t;
        const auto& forward = VK_TO_KEYNAME();
        // The inverse is exact only while each name belongs to one code; with a shared name the
        // higher code would win.
        for (auto it = forward.cbegin(); it != forward.cend(); ++it) t[it.value()] = it.key();
        return t;
    }();
    return table;
}

const QList<int>& modifier_vks(const QString& modifier) {
    // The generic code comes first, then left and right; Win has just the left and right codes.
    static const QHash<QString, QList<int>> table = {
        {"Ctrl", {0x11, 0xA2, 0xA3}},
        {"Alt", {0x12, 0xA4, 0xA5}},
        {"Shift", {0x10, 0xA0, 0xA1}},
        {"Win", {0x5B, 0x5C}},
    };
    // Static, so the reference returned for an unknown modifier stays valid after the call.
    static const QList<int> none;
    auto it = table.constFind(modifier);
    return it == table.constEnd() ? none : it.value();
}

HotkeyParts split_hotkey(const QString& hotkey) {
    HotkeyParts parts;
    QStringList pieces;
    for (const QString& p : protect_num_plus(hotkey).split('+'))
        if (!p.isEmpty()) pieces << p;
    int i = 0;
    while (i < pieces.size() && MODIFIER_ORDER.contains(pieces[i])) parts.mods << pieces[i++];
    // For "Ctrl+Shift+Num+" the loop takes two modifiers and leaves "NumPlus", which the next line
    // turns back into "Num+".
    parts.key = pieces.mid(i).join('+');
    parts.key.replace(PLACEHOLDER, QStringLiteral("Num+"));
    return parts;
}

bool hotkey_can_fire(const QString& hotkey) {
    const QString normalised = normalize_hotkey_string(hotkey);
    if (normalised.isEmpty()) return false;
    // A hotkey of modifiers alone, such as "Ctrl+Alt", leaves an empty key here and ends up as
    // false.
    const QString key = split_hotkey(normalised).key;
    // The wheel directions have no virtual-key code in the table, so they are matched by name.
    if (key == QLatin1String("WheelUp") || key == QLatin1String("WheelDown")) return true;
    return KEY_TO_VK().contains(key);
}

}  // namespace velmora
