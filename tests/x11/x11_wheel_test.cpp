// Wheel notches from XInput2 raw events while another client's window has the
// focus and the pointer.
#include "game_client_process.h"
#include "platform/x11/x11_desktop.h"

#include <QTest>

using velmora::platform::X11Desktop;
using velmora::testing::GameClientProcess;
using velmora::testing::xdotool;

using Notch = std::pair<int, bool>;

// The tests share one desktop object, so each one stops its wheel source before it ends.
class X11WheelTest : public QObject {
    Q_OBJECT
    std::unique_ptr<X11Desktop> desktop_;

  private slots:
    void initTestCase() {
        desktop_ = X11Desktop::create_for_qt();
        QVERIFY(desktop_);
        QVERIFY(desktop_->can_read_wheel());
    }

    void notches_arrive_while_the_game_has_the_focus() {
        GameClientProcess game;
        QVERIFY(game.ready());
        QVERIFY(xdotool({"windowactivate", "--sync", QString::number(game.window())}));
        QVERIFY(xdotool({"mousemove", "--window", QString::number(game.window()), "50", "50"}));
        // Polls until the desktop object itself reports the game in front, so the notches below
        // really arrive while another client has the focus.
        QTRY_COMPARE(desktop_->foreground_window(), game.window());

        QList<Notch> seen;
        // The callback holds a reference to the local list, so the source must be stopped before
        // the list goes out of scope.
        QVERIFY(desktop_->start_wheel_source([&](int d, bool h) { seen << Notch{d, h}; }));
        for (const char* button : {"4", "5", "6", "7"}) QVERIFY(xdotool({"click", button}));
        // Buttons 4 to 7 are up, down, left and right. The flag marks the horizontal axis, so
        // button 6 gives -120 with true.
        const QList<Notch> expected = {{120, false}, {-120, false}, {-120, true}, {120, true}};
        QTRY_COMPARE(seen, expected);
        // Ordinary buttons are not the wheel.
        QVERIFY(xdotool({"click", "1"}));
        QVERIFY(xdotool({"click", "4"}));
        // Four earlier notches plus this one make five. A notch from button 1 would have taken the
        // fifth place.
        QTRY_COMPARE(seen.size(), 5);
        QCOMPARE(seen.last(), Notch(120, false));
        desktop_->stop_wheel_source();
    }

    void a_stopped_source_delivers_nothing_more() {
        QList<Notch> seen;
        // Both sources append to the same list, so a notch leaking from the stopped one would show
        // up as an extra 120.
        QVERIFY(desktop_->start_wheel_source([&](int d, bool h) { seen << Notch{d, h}; }));
        desktop_->stop_wheel_source();
        QVERIFY(xdotool({"click", "4"}));
        // A new source sees only what happens after it started.
        QVERIFY(desktop_->start_wheel_source([&](int d, bool h) { seen << Notch{d, h}; }));
        QVERIFY(xdotool({"click", "5"}));
        QTRY_COMPARE(seen, (QList<Notch>{{-120, false}}));
        desktop_->stop_wheel_source();
    }

    void a_callback_may_stop_its_own_source() {
        QList<Notch> seen;
        QVERIFY(desktop_->start_wheel_source([&](int d, bool h) {
            seen << Notch{d, h};
            // Stops the source from inside its own callback, after the append, so nothing captured
            // is used once the stop returns.
            desktop_->stop_wheel_source();
        }));
        QVERIFY(xdotool({"click", "4"}));
        QTRY_COMPARE(seen.size(), 1);
        // Starting again must work after such a stop, and the total of two shows that button 5 was
        // delivered once.
        QVERIFY(desktop_->start_wheel_source([&](int d, bool h) { seen << Notch{d, h}; }));
        QVERIFY(xdotool({"click", "5"}));
        QTRY_COMPARE(seen.size(), 2);
        desktop_->stop_wheel_source();
    }
};

QTEST_MAIN(X11WheelTest)
#include "x11_wheel_test.moc"
