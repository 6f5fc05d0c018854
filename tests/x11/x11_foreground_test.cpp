// Foreground window, root normalisation, process id, class and image name on a
// real X server with a window manager, against the stand-in game client.
#include "game_client_process.h"
#include "platform/x11/x11_desktop.h"

#include <QFileInfo>
#include <QTest>
#include <QWidget>

#include <X11/Xlib.h>

using velmora::platform::X11Desktop;
using velmora::testing::GameClientProcess;
using velmora::testing::xdotool;

namespace {
// Gives 0 when the query fails, and also for the root window, which has no parent. A window that
// has not been reparented gives the root window itself.
quint64 parent_of(Display* d, quint64 window) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, window, &root, &parent, &children, &n)) return 0;
    // Xlib allocates the child list for the caller, and leaves it null when the window has no
    // children.
    if (children) XFree(children);
    return parent;
}
}  // namespace

// One X11Desktop serves all the tests, while each test starts its own game client. Activation
// mostly goes through xdotool, so the answers are checked against a change made from outside the
// class under test.
class X11ForegroundTest : public QObject {
    Q_OBJECT
    std::unique_ptr<X11Desktop> desktop_;

    // Qt's own Xlib connection. It exists only on the xcb platform; initTestCase fails first on
    // another one, and Qt Test then skips the remaining tests.
    Display* display() {
        return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
    }

  private slots:
    void initTestCase() {
        desktop_ = X11Desktop::create_for_qt();
        QVERIFY2(desktop_, "Qt is not running on xcb");
        QVERIFY(desktop_->can_track_foreground());
    }

    void game_client_in_front_is_recognised() {
        GameClientProcess game;
        QVERIFY(game.ready());
        QVERIFY(xdotool({"windowactivate", "--sync", QString::number(game.window())}));
        // The retry keeps the event loop running, so a foreground change that arrives as an event
        // after xdotool returns can still be taken in.
        QTRY_COMPARE(desktop_->foreground_window(), game.window());
        const auto fg = desktop_->foreground_window();
        QCOMPARE(desktop_->process_id(fg), quint32(game.pid()));
        QCOMPARE(desktop_->class_name(fg), QStringLiteral("Ragnarok"));
        QCOMPARE(desktop_->process_image_name(desktop_->process_id(fg)),
                 QStringLiteral("ragexe.exe"));
    }

    void foreground_follows_activation_between_windows() {
        GameClientProcess game;
        QVERIFY(game.ready());
        QWidget own;
        own.setWindowTitle("own window");
        own.resize(200, 120);
        own.show();
        QVERIFY(QTest::qWaitForWindowExposed(&own));
        const quint64 own_id = own.winId();

        QVERIFY(xdotool({"windowactivate", "--sync", QString::number(own_id)}));
        QTRY_COMPARE(desktop_->foreground_window(), own_id);
        QCOMPARE(desktop_->process_id(own_id), quint32(QCoreApplication::applicationPid()));
        // The expected name is lower-cased, so the answer has to be lower case whatever the case
        // of the test program's file name.
        QCOMPARE(desktop_->process_image_name(desktop_->process_id(own_id)),
                 QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLower());
        // The class of a Qt window is not pinned to a value: it only has to be present and differ
        // from the game's.
        QVERIFY(!desktop_->class_name(own_id).isEmpty());
        QVERIFY(desktop_->class_name(own_id) != QStringLiteral("Ragnarok"));

        // And back through our own request.
        QVERIFY(desktop_->bring_to_front(game.window()));
        QTRY_COMPARE(desktop_->foreground_window(), game.window());
    }

    // The answer comes from property events: it follows every switch, and the
    // cached client is its own root.
    void foreground_follows_each_switch() {
        GameClientProcess game;
        QVERIFY(game.ready());
        QWidget own;
        own.setWindowTitle("own window");
        own.resize(200, 120);
        own.show();
        QVERIFY(QTest::qWaitForWindowExposed(&own));
        const quint64 own_id = own.winId();
        // Three rounds over two windows make six activations, alternating between them, so an
        // answer left over from the previous switch fails the comparison.
        for (int round = 0; round < 3; ++round) {
            for (const quint64 window : {own_id, game.window()}) {
                QVERIFY(xdotool({"windowactivate", "--sync", QString::number(window)}));
                QTRY_COMPARE_WITH_TIMEOUT(desktop_->foreground_window(), window, 5000);
                QCOMPARE(desktop_->root_window(window), window);
            }
        }
    }

    void child_and_frame_normalise_to_the_client_window() {
        GameClientProcess game;
        QVERIFY(game.ready());
        // Until the window manager has finished managing the client (WM_STATE),
        // the frame is the best answer there is; wait for that to settle.
        QTRY_COMPARE(desktop_->root_window(game.child()), game.window());
        QCOMPARE(desktop_->root_window(game.window()), game.window());
        // openbox reparents the client into a frame; the frame names the client too.
        QTRY_VERIFY(parent_of(display(), game.window()) != DefaultRootWindow(display()));
        // Read only after the wait above: before reparenting, the parent is the root window, for
        // which root_window gives 0.
        const quint64 frame = parent_of(display(), game.window());
        QCOMPARE(desktop_->root_window(frame), game.window());
        QCOMPARE(desktop_->class_name(game.child()), QStringLiteral("Ragnarok"));
        QCOMPARE(desktop_->process_id(frame), quint32(game.pid()));
    }

    void process_id_comes_from_the_server_without_net_wm_pid() {
        GameClientProcess game({"--no-pid"});
        QVERIFY(game.ready());
        QCOMPARE(desktop_->process_id(game.window()), quint32(game.pid()));
        // Asks with the pid of the started process, so the name lookup is checked independently of
        // process_id.
        QCOMPARE(desktop_->process_image_name(quint32(game.pid())), QStringLiteral("ragexe.exe"));
    }

    void unknown_windows_give_empty_answers() {
        const quint64 bogus = 0x7ffff01;
        QCOMPARE(desktop_->root_window(0), quint64(0));
        // The root window exists but belongs to no application, so it normalises to 0 just as a
        // missing window does.
        QCOMPARE(desktop_->root_window(DefaultRootWindow(display())), quint64(0));
        QCOMPARE(desktop_->root_window(bogus), quint64(0));
        QCOMPARE(desktop_->process_id(bogus), quint32(0));
        QCOMPARE(desktop_->class_name(bogus), QString());
        QVERIFY(!desktop_->client_rect_on_screen(bogus));
        QVERIFY(!desktop_->set_owner(bogus, 0));
        QVERIFY(!desktop_->set_click_through(bogus, true));
        // 0 is what process_id gives for an unknown window, so passing its answer straight on
        // yields an empty name.
        QCOMPARE(desktop_->process_image_name(0), QString());
    }
};

// The tests create QWidgets, which need the application object that this macro sets up before any
// slot runs.
QTEST_MAIN(X11ForegroundTest)
#include "x11_foreground_test.moc"
