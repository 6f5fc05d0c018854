// Owner, top-most, click-through, cursor and client rectangle on the real X
// server, read back from the window properties the window manager sees.
#include "game_client_process.h"
#include "platform/x11/x11_desktop.h"

#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using velmora::platform::ScreenPoint;
using velmora::platform::ScreenRect;
using velmora::platform::X11Desktop;
using velmora::testing::GameClientProcess;
using velmora::testing::xdotool;

namespace {

// Borrows the Xlib connection that Qt owns, so it must not be closed here. The native interface
// exists only when Qt runs on its X11 platform plugin.
Display* display() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
}

// Gives 0 when the window has no owner hint, which is how the test recognises a cleared owner.
quint64 transient_for(quint64 window) {
    Window owner = 0;
    return XGetTransientForHint(display(), window, &owner) ? owner : 0;
}

// Looks for the "above" atom in the window's state list, reading at most 64 entries. A window
// without the property counts as not above.
bool has_state_above(quint64 window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display(), window, XInternAtom(display(), "_NET_WM_STATE", False), 0, 64,
                           False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data) {
        const Atom above = XInternAtom(display(), "_NET_WM_STATE_ABOVE", False);
        // Xlib returns 32-bit property items as an array of long, which is 8 bytes per item on
        // 64-bit Linux, so a cast to a 32-bit type would read wrong atoms.
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == above;
    }
    // Xlib allocates the buffer and the caller frees it, whether or not the atom was found.
    if (data) XFree(data);
    return found;
}

// Counts the presses that reach the widget, to tell which of two stacked windows got a click.
class ClickCounter : public QWidget {
  public:
    int presses = 0;

  protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

}  // namespace

// Styles are set through the desktop object and then read back with plain Xlib calls or real
// clicks, so the code under test does not confirm itself.
class X11WindowStylesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<X11Desktop> desktop_;

  private slots:
    void initTestCase() {
        desktop_ = X11Desktop::create_for_qt();
        QVERIFY(desktop_);
        QVERIFY(desktop_->can_style_windows());
    }

    void cursor_position_is_in_screen_pixels() {
        QVERIFY(xdotool({"mousemove", "200", "300"}));
        QTRY_COMPARE(desktop_->cursor_pos(), (std::optional<ScreenPoint>(ScreenPoint{200, 300})));
        QVERIFY(xdotool({"mousemove", "0", "0"}));
        // The origin is a valid position and must not be mistaken for an empty result.
        QTRY_COMPARE(desktop_->cursor_pos(), (std::optional<ScreenPoint>(ScreenPoint{0, 0})));
    }

    void client_rectangle_matches_the_window_on_screen() {
        GameClientProcess game({"--geometry", "150", "120", "320", "240"});
        QVERIFY(game.ready());
        QTRY_VERIFY(desktop_->client_rect_on_screen(game.window()).has_value());
        const auto rect = *desktop_->client_rect_on_screen(game.window());
        QCOMPARE(rect.width, 320);
        QCOMPARE(rect.height, 240);
        // A click at the rectangle's corner lands at the same root coordinates.
        QVERIFY(xdotool(
            {"mousemove", QString::number(rect.x + 5), QString::number(rect.y + 5), "click", "1"}));
        // The client logs root coordinates. For a client area at 150,120 the expected entry is
        // "click 155 125".
        QTRY_COMPARE(game.clicks(),
                     QStringList{QStringLiteral("click %1 %2").arg(rect.x + 5).arg(rect.y + 5)});
        QWidget w;
        w.setGeometry(400, 300, 220, 130);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // QWidget::geometry() leaves out the window frame, as the client rectangle must. Comparing
        // the two directly assumes a scale factor of 1.
        QTRY_COMPARE(
            desktop_->client_rect_on_screen(w.winId()),
            (std::optional<ScreenRect>(ScreenRect{w.geometry().x(), w.geometry().y(), 220, 130})));
    }

    void owner_is_set_replaced_and_cleared() {
        QWidget owner, other_owner, view;
        // Calling winId() creates the native window without showing it, so the owner can be set
        // before mapping.
        for (QWidget* w : {&owner, &other_owner, &view}) w->winId();
        QVERIFY(desktop_->set_owner(view.winId(), owner.winId()));
        QCOMPARE(transient_for(view.winId()), quint64(owner.winId()));
        QVERIFY(desktop_->set_owner(view.winId(), other_owner.winId()));
        QCOMPARE(transient_for(view.winId()), quint64(other_owner.winId()));
        // Owner 0 removes the link.
        QVERIFY(desktop_->set_owner(view.winId(), 0));
        QCOMPARE(transient_for(view.winId()), quint64(0));
    }

    void topmost_before_and_after_mapping() {
        QWidget unmapped;
        unmapped.winId();
        QVERIFY(desktop_->set_topmost(unmapped.winId()));
        QVERIFY(has_state_above(unmapped.winId()));
        QVERIFY(desktop_->set_topmost(unmapped.winId()));  // no duplicate entry needed

        QWidget shown;
        shown.resize(100, 100);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        // Proves that the state is absent at first, so the later check can only pass because of
        // set_topmost().
        QVERIFY(!has_state_above(shown.winId()));
        QVERIFY(desktop_->set_topmost(shown.winId()));
        // For a mapped window the window manager updates the state, so the result is polled,
        // unlike for the unmapped one.
        QTRY_VERIFY(has_state_above(shown.winId()));
    }

    void clicks_pass_through_a_click_through_window() {
        GameClientProcess game({"--geometry", "300", "200", "400", "300"});
        QVERIFY(game.ready());
        const auto game_rect = desktop_->client_rect_on_screen(game.window());
        QVERIFY(game_rect);
        ClickCounter layer;
        // Without a frame the layer covers exactly the geometry set below, and staying on top
        // keeps it between the pointer and the game.
        layer.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        layer.setGeometry(game_rect->x + 50, game_rect->y + 50, 200, 150);
        layer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&layer));
        // The layer spans offsets 50 to 249 across and 50 to 199 down, so a click at 120,100 is
        // inside both windows.
        const QString x = QString::number(game_rect->x + 120);
        const QString y = QString::number(game_rect->y + 100);

        // Without click-through the layer takes the click.
        QVERIFY(xdotool({"mousemove", x, y, "click", "1"}));
        QTRY_COMPARE(layer.presses, 1);
        QCOMPARE(game.clicks().size(), 0);

        QVERIFY(desktop_->set_click_through(layer.winId(), true));
        // The layer must still be on top. Otherwise the game could get the click just because the
        // layer had dropped behind it.
        QTRY_VERIFY(has_state_above(layer.winId()));
        QVERIFY(xdotool({"mousemove", x, y, "click", "1"}));
        QTRY_COMPARE(game.clicks().size(), 1);
        // Still one press, so the click went to the game alone and not to both windows.
        QCOMPARE(layer.presses, 1);

        // And back.
        QVERIFY(desktop_->set_click_through(layer.winId(), false));
        QVERIFY(xdotool({"mousemove", x, y, "click", "1"}));
        QTRY_COMPARE(layer.presses, 2);
        // The game's count stays at one, so the layer takes clicks again.
        QCOMPARE(game.clicks().size(), 1);
    }
};

QTEST_MAIN(X11WindowStylesTest)
#include "x11_window_styles_test.moc"
