// Every key of the key-name table and every modifier code, held with xdotool
// on the real X server, is seen by XQueryKeymap through its virtual-key code.
#include "game_client_process.h"
#include "base/hotkey_string.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_key_table.h"

#include <QTest>
#include <QWidget>

#include <X11/Xlib.h>

using velmora::platform::X11Desktop;
using velmora::testing::xdotool;

namespace {
const QList<int> MODIFIER_CODES = {0x10, 0x11, 0x12, 0xA0, 0xA1, 0xA2,
                                   0xA3, 0xA4, 0xA5, 0x5B, 0x5C};
// Keys whose press toggles a lock state that later tests must not inherit.
const QList<int> LOCK_CODES = {0x14, 0x90, 0x91};
}  // namespace

class X11KeysTest : public QObject {
    Q_OBJECT
    std::unique_ptr<X11Desktop> desktop_;
    QWidget sink_;  // takes the key events so that no other client acts on them

  private slots:
    void initTestCase() {
        desktop_ = X11Desktop::create_for_qt();
        QVERIFY(desktop_);
        sink_.resize(100, 100);
        sink_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sink_));
        QVERIFY(xdotool({"windowactivate", "--sync", QString::number(sink_.winId())}));
    }

    void each_key_is_seen_while_held_and_alone() {
        QList<int> codes = velmora::VK_TO_KEYNAME().keys();
        codes += MODIFIER_CODES;
        QCOMPARE(velmora::VK_TO_KEYNAME().size(), 96);
        for (int vk : codes) {
            const auto& syms = velmora::platform::x11::keysyms_for_vk(vk);
            QVERIFY2(!syms.empty(), qPrintable(QString::number(vk, 16)));
            const QString sym = QString::fromLatin1(XKeysymToString(syms.front()));
            const QByteArray what = QStringLiteral("vk 0x%1 (%2)").arg(vk, 0, 16).arg(sym).toUtf8();

            QVERIFY2(!desktop_->is_key_down(vk), what);
            QVERIFY2(xdotool({"keydown", sym}), what);
            QTRY_VERIFY2_WITH_TIMEOUT(desktop_->is_key_down(vk), what, 2000);
            // No other non-modifier key of the table reads as held. xdotool
            // reaches keypad digits through Num_Lock while the lock is off.
            const bool keypad = vk >= 0x60 && vk <= 0x6F;
            for (int other : velmora::VK_TO_KEYNAME().keys())
                if (other != vk && !MODIFIER_CODES.contains(other) && !(keypad && other == 0x90))
                    QVERIFY2(!desktop_->is_key_down(other),
                             what + " also reads 0x" + QByteArray::number(other, 16));
            QVERIFY2(xdotool({"keyup", sym}), what);
            QTRY_VERIFY2_WITH_TIMEOUT(!desktop_->is_key_down(vk), what, 2000);
            if (LOCK_CODES.contains(vk)) QVERIFY(xdotool({"key", sym}));  // toggle back
        }
    }

    void generic_modifier_codes_cover_both_sides() {
        const std::pair<int, QString> sides[] = {
            {0x10, "Shift_R"}, {0x11, "Control_R"}, {0x12, "Alt_R"}};
        for (const auto& [generic, right] : sides) {
            QVERIFY(xdotool({"keydown", right}));
            QTRY_VERIFY(desktop_->is_key_down(generic));
            QVERIFY(xdotool({"keyup", right}));
            QTRY_VERIFY(!desktop_->is_key_down(generic));
        }
    }

    // The key map is asked for again only after key events: the answer right
    // after a press or a release must already be the new one, and a key held
    // for a long time without events stays held.
    void key_state_is_current_without_polling_between() {
        for (int round = 0; round < 5; ++round) {
            QVERIFY(xdotool({"keydown", "F7"}));
            QVERIFY(desktop_->is_key_down(0x76));
            QVERIFY(xdotool({"keyup", "F7"}));
            QVERIFY(!desktop_->is_key_down(0x76));
        }
        QVERIFY(xdotool({"keydown", "F8"}));
        QVERIFY(desktop_->is_key_down(0x77));
        QTest::qWait(1300);  // past the periodic re-ask of the key map
        QVERIFY(desktop_->is_key_down(0x77));
        QVERIFY(xdotool({"keyup", "F8"}));
        QVERIFY(!desktop_->is_key_down(0x77));
    }

    void codes_outside_the_table_are_never_down() {
        QVERIFY(!desktop_->is_key_down(0));
        QVERIFY(!desktop_->is_key_down(0xFF));
        QVERIFY(!desktop_->is_key_down(-1));
    }
};

QTEST_MAIN(X11KeysTest)
#include "x11_keys_test.moc"
