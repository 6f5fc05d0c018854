// The platform seam: the factory's choices, the scoped fake and the key-state
// helpers that read through it.
#include "support/fake_desktop.h"
#include "input/key_state.h"
#include "platform/desktop.h"
#include "platform/win32/windows_command_line.h"

#include <QRegularExpression>
#include <QTest>

using velmora::platform::create_desktop;
using velmora::platform::desktop;
using velmora::testing::ScopedFakeDesktop;

class DesktopSeamTest : public QObject {
    Q_OBJECT

  private slots:
    void factory_honours_the_override() {
        struct Case {
            const char* env;
            const char* expected;
        };
        // Offscreen Qt: no X connection, no Windows, so x11 and win32 fall back to null.
        const Case cases[] = {{"null", "null"}, {"fake", "fake"},  {"FAKE ", "fake"},
                              {"x11", "null"},  {"win32", "null"}, {"", "null"},
                              {"bogus", "null"}};
        // "FAKE " shows that case and surrounding blanks are ignored. An empty or unknown value
        // gives the same result as no usable layer, the null desktop.
        for (const auto& c : cases) {
            qputenv("VELMORA_PLATFORM", c.env);
            QCOMPARE(create_desktop()->name(), QString::fromLatin1(c.expected));
        }
        // The variable belongs to the whole process, so it is removed before the next test asks
        // the factory.
        qunsetenv("VELMORA_PLATFORM");
    }

    void running_without_a_desktop_layer_is_logged() {
        // The tests run on the offscreen platform, which has none.
        qunsetenv("VELMORA_PLATFORM");
        // The expected warning has to be announced before the call that logs it. The test fails if
        // it doesn't come.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("no desktop layer for the \"offscreen\" display"));
        QCOMPARE(create_desktop()->name(), QStringLiteral("null"));
    }

    void scoped_fake_is_installed_and_restored() {
        // The name is copied, since desktop() returns another object while the fake is installed.
        const QString before = desktop().name();
        {
            // The inner block ends the fake's life, and the comparison after it sees what its
            // destructor put back.
            ScopedFakeDesktop fake;
            QCOMPARE(desktop().name(), QStringLiteral("fake"));
            QCOMPARE(&desktop(), fake.get());
        }
        QCOMPARE(desktop().name(), before);
    }

    void fake_answers_what_it_was_told() {
        ScopedFakeDesktop fake;
        fake->add_window(0x100, 4242, "ragexe.exe", "Ragnarok");
        // The child has neither a process id nor an image name of its own. The answers below
        // therefore come from its root: foreground 0x100, process 4242 and class "Ragnarok".
        fake->add_window(0x101, 0, {}, "Edit", 0x100);  // a child of the game window
        fake->set_foreground(0x101);
        QCOMPARE(desktop().foreground_window(), quint64(0x100));
        QCOMPARE(desktop().process_id(0x101), 4242u);
        QCOMPARE(desktop().class_name(0x101), QStringLiteral("Ragnarok"));
        QCOMPARE(desktop().process_image_name(4242), QStringLiteral("ragexe.exe"));
        // A handle that was never added has root 0.
        QCOMPARE(desktop().root_window(0x999), quint64(0));

        QList<std::pair<int, bool>> notches;
        // Without a started source the notch has no receiver and emit_wheel returns false. Once
        // started, the callback gets the delta and the horizontal flag unchanged.
        QVERIFY(!fake->emit_wheel(120));
        QVERIFY(desktop().start_wheel_source([&](int d, bool h) { notches << std::pair{d, h}; }));
        QVERIFY(fake->emit_wheel(-120, true));
        QCOMPARE(notches, (QList<std::pair<int, bool>>{{-120, true}}));

        // Making a window click-through also records it as topmost in the fake.
        QVERIFY(desktop().set_click_through(0x200, true));
        QVERIFY(fake->click_through.value(0x200));
        QVERIFY(fake->topmost.contains(0x200));
        QVERIFY(desktop().set_owner(0x200, 0x300));
        QCOMPARE(fake->owners.value(0x200), quint64(0x300));
    }

    void key_state_reads_through_the_seam() {
        ScopedFakeDesktop fake;
        QVERIFY(!velmora::is_down('J'));
        fake->hold_key('J');
        // The codes for the right-hand keys must be reported under the plain names, without a
        // side. 'J' is held as well but is no modifier, so it stays out of the list.
        fake->hold_key(0xA3);  // right Ctrl
        fake->hold_key(0x5C);  // right Win
        QVERIFY(velmora::is_down('J'));
        QCOMPARE(velmora::mods_now(), (QStringList{"Ctrl", "Win"}));
        fake->release_all_keys();
        QVERIFY(velmora::mods_now().isEmpty());
    }

    void relaunch_arguments_are_quoted_for_windows() {
        using velmora::platform::win32::build_windows_command_line;
        // Embedded quotes and trailing backslashes must survive the round trip
        // through CommandLineToArgvW; the Wine suite checks that parse directly.
        QCOMPARE(build_windows_command_line(
                     {L"C:\\Program Files\\v.exe", L"say \"hi\"", L"C:\\dir\\", L""}),
                 std::wstring(L"\"C:\\Program Files\\v.exe\" \"say \\\"hi\\\"\" "
                              L"\"C:\\dir\\\\\" \"\""));
    }
};

QTEST_MAIN(DesktopSeamTest)
#include "desktop_seam_test.moc"
