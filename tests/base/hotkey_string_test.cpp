/*
 * Pins down the canonical spelling of hotkey text and the tables and splitting built on it. Free
 * text goes through normalize_hotkey_string, and the result is what split_hotkey takes apart into
 * modifiers and a key. The central rule is that normalising a result again changes nothing,
 * checked on chosen samples, on the names in the key table and on random strings. The recurring
 * difficulty is the key "Num+", whose name contains the separator.
 */
#include "base/hotkey_string.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace velmora;

class HotkeyStringTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the function with the _data suffix first and then calls its partner once per
    // row.
    void normalises_data();
    void normalises();
    void results_are_fixed_points();
    void random_text_gives_fixed_points();
    void key_table_is_exact_inverse();
    void split_protects_num_plus_data();
    void split_protects_num_plus();
};

void HotkeyStringTest::normalises_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // The rows fix these rules: modifiers are reordered (Ctrl before Alt, Shift before Win) and
    // repeated ones dropped, an unknown part before the key is discarded, blanks vanish even
    // inside a name, and leading zeros go, so "f01" gives "F1". Input with nothing usable gives an
    // empty string.
    const std::pair<const char*, const char*> rows[] = {
        {"  alt +  j ", "Alt+J"},
        {"alt+ctrl+f3", "Ctrl+Alt+F3"},
        {"Ctrl+Ctrl+A", "Ctrl+A"},
        {"num+", "Num+"},
        {"shift+NUM+", "Shift+Num+"},
        {"NuM+", "Num"},
        {"Foo+J", "J"},
        {"+", ""},
        {"", ""},
        {"   ", ""},
        {"Ctrl", "Ctrl"},
        {"Page Up", "PageUp"},
        {"prtsc", "PrintScreen"},
        {"mwheeldown", "WheelDown"},
        {"escape", "Esc"},
        {"f01", "F1"},
        {"F13", "F13"},
        {"numpad7", "Num7"},
        {"LWin", "Lwin"},
        {"RWin", "Rwin"},
        {"NumEnter", "Numenter"},
        {"Num1", "Num1"},
        {"Num*", "Num*"},
        {"control+windows+shift+x", "Ctrl+Shift+Win+X"},
        {"win+alt+WheelUp", "Alt+Win+WheelUp"},
        {"ctrl+;", "Ctrl+;"},
        {"pgdn", "PageDown"},
        {"return", "Enter"},
        {"scrolllock", "ScrollLock"},
        {"a\tb", "Ab"},
        {"ctrl+\tj", "Ctrl+J"},
    };
    for (const auto& [in, out] : rows) QTest::newRow(in) << QString::fromUtf8(in) << QString::fromUtf8(out);
}

void HotkeyStringTest::normalises() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(normalize_hotkey_string(input), expected);
}

void HotkeyStringTest::results_are_fixed_points() {
    // Letters such as ß matter because changing case can change the length: its full upper-case
    // form is SS, so a second pass could see different text from the first.
    QStringList samples = {"alt+j", "num+", "Shift+Num+", "NuM+", "Ctrl", "f007", "numpad09",
                           "ctrl+alt+shift+win+Delete", "ß", "ctrl+ß", "ﬃ", "İx", "ǅ", "Ǆx"};
    // Table names are tried both as they stand and lower-cased behind a modifier, so the way back
    // to the proper spelling is covered too.
    for (const QString& name : VK_TO_KEYNAME()) samples << name << ("ctrl+" + name.toLower());
    for (const QString& s : samples) {
        const QString once = normalize_hotkey_string(s);
        QCOMPARE(normalize_hotkey_string(once), once);
    }
}

void HotkeyStringTest::random_text_gives_fixed_points() {
    // Short strings over an alphabet rich in separators, case pairs and blanks.
    const QString alphabet = QStringLiteral("+ \t aAnNuUmM+fF0123CtrlALTshiftWinß한İ\\`");
    // The fixed seed repeats the same strings on each run, so a reported failure can be
    // reproduced. Lengths run from 0 to 11, which includes the empty string.
    QRandomGenerator rng(12345);
    for (int i = 0; i < 20000; ++i) {
        QString s;
        const int len = rng.bounded(12);
        for (int k = 0; k < len; ++k) s += alphabet[rng.bounded(alphabet.size())];
        const QString once = normalize_hotkey_string(s);
        if (normalize_hotkey_string(once) != once)
            QFAIL(qPrintable(QStringLiteral("not a fixed point: '%1' -> '%2'").arg(s, once)));
    }
}

// Equal sizes together with the lookup of each entry prove a one-to-one table: if two codes shared
// a name, one of the two lookups would return the wrong code.
void HotkeyStringTest::key_table_is_exact_inverse() {
    const auto& forward = VK_TO_KEYNAME();
    const auto& back = KEY_TO_VK();
    QCOMPARE(forward.size(), 96);
    QCOMPARE(back.size(), 96);
    for (auto it = forward.cbegin(); it != forward.cend(); ++it) QCOMPARE(back.value(it.value()), it.key());
    QCOMPARE(forward.value(0x6B), QStringLiteral("Num+"));
    QCOMPARE(forward.value(0xC0), QStringLiteral("`"));
    QCOMPARE(forward.value(0xDC), QStringLiteral("\\"));
}

void HotkeyStringTest::split_protects_num_plus_data() {
    QTest::addColumn<QString>("hotkey");
    QTest::addColumn<QStringList>("mods");
    QTest::addColumn<QString>("key");
    QTest::newRow("plain") << "J" << QStringList{} << "J";
    QTest::newRow("mods") << "Ctrl+Alt+F3" << QStringList{"Ctrl", "Alt"} << "F3";
    QTest::newRow("num plus") << "Num+" << QStringList{} << "Num+";
    // Cutting at each plus would give "Alt", "Num" and an empty piece; the final plus has to stay
    // with the key.
    QTest::newRow("alt num plus") << "Alt+Num+" << QStringList{"Alt"} << "Num+";
    // A lone modifier counts as a modifier, which leaves the key empty.
    QTest::newRow("key named Ctrl") << "Ctrl" << QStringList{"Ctrl"} << "";
}

void HotkeyStringTest::split_protects_num_plus() {
    QFETCH(QString, hotkey);
    QFETCH(QStringList, mods);
    QFETCH(QString, key);
    const HotkeyParts parts = split_hotkey(hotkey);
    QCOMPARE(parts.mods, mods);
    QCOMPARE(parts.key, key);
}

QTEST_APPLESS_MAIN(HotkeyStringTest)
#include "hotkey_string_test.moc"
