#include "input/captured_key_name.h"

#include <QHash>
#include <QKeySequence>
#include <QStringList>

#include "base/hotkey_string.h"

namespace velmora {

namespace {

QString keypad_name(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return QStringLiteral("Num%1").arg(key - Qt::Key_0);
    switch (key) {
        case Qt::Key_Plus:
            return QStringLiteral("Num+");
        case Qt::Key_Minus:
            return QStringLiteral("Num-");
        case Qt::Key_Asterisk:
            return QStringLiteral("Num*");
        case Qt::Key_Slash:
            return QStringLiteral("Num/");
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return QStringLiteral("Num.");
        case Qt::Key_Enter:
            return QStringLiteral("NumEnter");
        default:
            return {};
    }
}

QString named_key(int key) {
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    static const QHash<int, QString> names = {
        {Qt::Key_Space, "Space"},
        {Qt::Key_Tab, "Tab"},
        // Qt turns Shift+Tab into Backtab; the combination the player pressed is Shift+Tab.
        {Qt::Key_Backtab, "Tab"},
        {Qt::Key_Insert, "Insert"},
        {Qt::Key_Delete, "Delete"},
        {Qt::Key_Home, "Home"},
        {Qt::Key_End, "End"},
        {Qt::Key_PageUp, "PageUp"},
        {Qt::Key_PageDown, "PageDown"},
        {Qt::Key_Left, "Left"},
        {Qt::Key_Right, "Right"},
        {Qt::Key_Up, "Up"},
        {Qt::Key_Down, "Down"},
        // Qt's own names for these are not the key table's.
        {Qt::Key_Print, "PrintScreen"},
        {Qt::Key_Menu, "Apps"},
    };
    return names.value(key);
}

QString name_from_key_code(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return QString(QChar('A' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return QString(QChar('0' + (key - Qt::Key_0)));
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

bool has_control_char(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20) return true;
    return false;
}

QString key_name(int key, Qt::KeyboardModifiers modifiers, const QString& raw_text) {
    if (modifiers & Qt::KeypadModifier) {
        const QString name = keypad_name(key);
        if (!name.isEmpty()) return name;
    }
    if (const QString name = named_key(key); !name.isEmpty()) return name;

    const QString text = raw_text.trimmed();
    const bool chord = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (text.isEmpty() || has_control_char(text) || chord) return name_from_key_code(key);
    if (text.size() == 1 && text[0].isLetter()) return text.toUpper();
    return text;
}

}  // namespace

QStringList modifier_names(Qt::KeyboardModifiers modifiers) {
    QStringList mods;
    if (modifiers & Qt::ControlModifier) mods << QStringLiteral("Ctrl");
    if (modifiers & Qt::AltModifier) mods << QStringLiteral("Alt");
    if (modifiers & Qt::ShiftModifier) mods << QStringLiteral("Shift");
    if (modifiers & Qt::MetaModifier) mods << QStringLiteral("Win");
    return mods;
}

QString captured_key_combo(int qt_key, Qt::KeyboardModifiers modifiers, const QString& text) {
    const QString name = key_name(qt_key, modifiers, text);
    // A plain "+" cannot be written in the hotkey form: joined it would vanish
    // and leave a modifier standing in as the key.
    if (name.isEmpty() || (name.contains('+') && name != QStringLiteral("Num+"))) return {};
    return normalize_hotkey_string((modifier_names(modifiers) << name).join('+'));
}

QString captured_wheel_combo(int dy, const QStringList& modifiers) {
    QStringList parts = modifiers;
    parts << (dy > 0 ? QStringLiteral("WheelUp") : QStringLiteral("WheelDown"));
    return normalize_hotkey_string(parts.join('+'));
}

}  // namespace velmora
