// The real program on a real X server with a window manager, driven from
// outside as a player would: closing windows through the window manager, keys
// pressed in the stand-in game client, a card's right-click menu left open.
#include "game_client_process.h"
#include "program_run.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include <X11/Xlib.h>

using namespace velmora::testing;

namespace {

const QString SETTINGS_TITLE = QStringLiteral("^Velmora  v");
const QString VIEW_TITLE = QStringLiteral("뷰창$");

// Holds a key long enough for the 20 ms key poll to see it, also on a
// loaded machine where the poll runs late.
void press(const QString& key) {
    QVERIFY(xdotool({"keydown", key}));
    QTest::qWait(250);
    QVERIFY(xdotool({"keyup", key}));
}

bool activate(quint64 window) {
    for (int i = 0; i < 20; ++i) {
        xdotool({"windowactivate", "--sync", QString::number(window)});
        if (xdotool_output({"getactivewindow"}).toULongLong() == window) return true;
        QTest::qWait(100);
    }
    return false;
}

QRect geometry(quint64 window) {
    const QString out = xdotool_output({"getwindowgeometry", "--shell", QString::number(window)});
    QHash<QString, int> v;
    for (const QString& line : out.split('\n')) {
        const QStringList kv = line.split('=');
        if (kv.size() == 2) v[kv[0].trimmed()] = kv[1].toInt();
    }
    return QRect(v.value("X"), v.value("Y"), v.value("WIDTH"), v.value("HEIGHT"));
}

Display* display() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
}

// What a window manager's close button does: asks the client to close the window.
bool wm_close(quint64 window) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = Window(window);
    ev.xclient.message_type = XInternAtom(display(), "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(display(), "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display(), Window(window), False, NoEventMask, &ev) != 0;
    XFlush(display());
    return sent;
}

// Closes a window the way the test row names: "wm" asks as the window
// manager's close button does, "destroy" destroys it (xdotool windowclose).
bool close_window(const QString& how, quint64 window) {
    if (how == "wm") return wm_close(window);
    return xdotool({"windowclose", QString::number(window)});
}

// The functions and decorations fields of the window's _MOTIF_WM_HINTS.
QPair<long, long> motif_hints(quint64 window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QPair<long, long> out{-1, -1};
    const Atom hints = XInternAtom(display(), "_MOTIF_WM_HINTS", False);
    if (XGetWindowProperty(display(), Window(window), hints, 0, 5, False, hints, &type, &format,
                           &count, &after, &data) == Success &&
        data && count >= 3) {
        const auto* v = reinterpret_cast<const long*>(data);
        out = {v[1], v[2]};
    }
    if (data) XFree(data);
    return out;
}

// The settings window itself (the tray icon's window carries the same title).
quint64 settings_window(ProgramRun& run) {
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && run.started()) {
        const QString out = xdotool_output({"search", "--all", "--onlyvisible", "--pid",
                                            QString::number(run.process().processId()), "--name",
                                            SETTINGS_TITLE});
        for (const QString& id : out.split('\n', Qt::SkipEmptyParts))
            if (geometry(id.trimmed().toULongLong()).size() == QSize(640, 630))
                return id.trimmed().toULongLong();
        QTest::qWait(100);
    }
    return 0;
}

// The client area's top-left corner on the screen (xdotool adds the frame to it).
QPoint absolute_origin(quint64 window) {
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(display(), Window(window), DefaultRootWindow(display()), 0, 0, &x, &y,
                          &child);
    return {x, y};
}

QString net_wm_state(quint64 window) {
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(window), "_NET_WM_STATE"});
    xprop.waitForFinished(10000);
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

// What a pager or a keyboard binding sends to maximise a window.
void request_maximise(quint64 window) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = Window(window);
    ev.xclient.message_type = XInternAtom(display(), "_NET_WM_STATE", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 1;  // add
    ev.xclient.data.l[1] = long(XInternAtom(display(), "_NET_WM_STATE_MAXIMIZED_VERT", False));
    ev.xclient.data.l[2] = long(XInternAtom(display(), "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    ev.xclient.data.l[3] = 1;
    XSendEvent(display(), DefaultRootWindow(display()), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(display());
}

bool config_has(ProgramRun& run, const QString& pattern) {
    return QRegularExpression(pattern).match(QString::fromUtf8(run.config_text())).hasMatch();
}

QByteArray config_with(const char* extra) {
    return QByteArray("{\"pos\": [600, 300], ") + extra + "}";
}

}  // namespace

class X11ProgramTest : public QObject {
    Q_OBJECT
  private slots:
    void closing_the_settings_window_ends_the_program_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("window manager's close") << "wm";
        QTest::newRow("xdotool windowclose") << "destroy";
    }
    void closing_the_settings_window_ends_the_program() {
        QFETCH(QString, how);
        ProgramRun run;
        QVERIFY(run.started());
        const quint64 settings = run.wait_for_window(SETTINGS_TITLE);
        QVERIFY2(settings, run.errors().constData());
        QVERIFY(run.wait_for_window(VIEW_TITLE));
        // Only minimise and close are offered, never maximise.
        QProcess xprop;
        xprop.start("xprop", {"-id", QString::number(settings), "_NET_WM_ALLOWED_ACTIONS"});
        QVERIFY(xprop.waitForFinished(10000));
        const QString allowed = QString::fromUtf8(xprop.readAllStandardOutput());
        QVERIFY2(allowed.contains("_NET_WM_ACTION_CLOSE"), qPrintable(allowed));
        QVERIFY2(allowed.contains("_NET_WM_ACTION_MINIMIZE"), qPrintable(allowed));
        QVERIFY2(!allowed.contains("MAXIMIZE"), qPrintable(allowed));
        // No maximise in the hints the window manager reads (MWM function
        // maximise 0x10, decoration maximise 0x40).
        QTRY_VERIFY_WITH_TIMEOUT(motif_hints(settings).first >= 0, 3000);
        const auto [functions, decorations] = motif_hints(settings);
        QVERIFY2(!(functions & 0x10), qPrintable(QString::number(functions, 16)));
        QVERIFY2(!(decorations & 0x40), qPrintable(QString::number(decorations, 16)));
        screenshot_root("program_settings_window.png");

        QElapsedTimer took;
        took.start();
        QVERIFY(close_window(how, settings));
        QVERIFY2(run.process().waitForFinished(10000), "the program kept running");
        qInfo("the program ended %lld ms after the settings window closed", took.elapsed());
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process().exitCode(), 0);
    }

    // Every way a player could maximise the settings window leaves it as it
    // is. Openbox 3.6 still draws a maximise button on it with its default
    // title layout "NLIMC": it places a button whenever any button between it
    // and the title is present (here the minimise button), whatever the window
    // offers; the button is inert, as this test shows.
    void settings_window_cannot_be_maximised() {
        ProgramRun run;
        QVERIFY(run.started());
        const quint64 settings = settings_window(run);
        QVERIFY2(settings, run.errors().constData());
        QTest::qWait(500);
        const QPoint origin = absolute_origin(settings);
        auto unchanged = [&] {
            return geometry(settings).size() == QSize(640, 630) &&
                   !net_wm_state(settings).contains("MAXIMIZED");
        };
        // The maximise button openbox draws, 27 px left of the frame's right
        // edge in the middle of the 20 px title bar.
        const QPoint button(origin.x() + 640 - 27, origin.y() - 10);
        QVERIFY(xdotool({"mousemove", QString::number(button.x()), QString::number(button.y())}));
        QTest::qWait(200);
        screenshot_root("program_settings_title_bar.png");
        QVERIFY(xdotool({"click", "1"}));
        QTest::qWait(700);
        QVERIFY2(unchanged(), qPrintable(net_wm_state(settings)));
        // A double click on the title bar maximises in openbox's default bindings.
        QVERIFY(xdotool({"mousemove", QString::number(origin.x() + 200), QString::number(button.y())}));
        QVERIFY(xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
        QTest::qWait(700);
        QVERIFY2(unchanged(), qPrintable(net_wm_state(settings)));
        request_maximise(settings);
        QTest::qWait(700);
        QVERIFY2(unchanged(), qPrintable(net_wm_state(settings)));
        QVERIFY(run.started());
    }

    void closing_the_view_window_keeps_keys_working_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("window manager's close") << "wm";
        QTest::newRow("xdotool windowclose") << "destroy";
    }
    void closing_the_view_window_keeps_keys_working() {
        QFETCH(QString, how);
        GameClientProcess game;
        QVERIFY(game.ready());
        ProgramRun run(config_with(R"("dynamic_buffs": {"F1": {"name": "블레싱", "icon": "",
            "duration": 60, "alert_sec": 0, "sound": "", "vol": 100, "enabled": true}})"));
        QVERIFY(run.started());
        QVERIFY(run.wait_for_window(SETTINGS_TITLE));
        const quint64 view = run.wait_for_window(VIEW_TITLE);
        QVERIFY(view);
        QVERIFY(activate(game.window()));

        // The window manager's close of the view window is not the program's end.
        QVERIFY(close_window(how, view));
        QTRY_VERIFY_WITH_TIMEOUT(!run.window_mapped(VIEW_TITLE), 5000);
        QVERIFY(run.started());

        QVERIFY(activate(game.window()));
        press("Pause");
        QTRY_VERIFY_WITH_TIMEOUT(config_has(run, "\"global_paused\": true"), 5000);
        QTest::qWait(400);  // past the key poller's debounce
        press("Pause");
        QTRY_VERIFY_WITH_TIMEOUT(config_has(run, "\"global_paused\": false"), 5000);

        // Shown again by a foreground round trip; a bound key still starts its card.
        QWidget other;
        other.setWindowTitle("다른 창");
        other.resize(300, 200);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QVERIFY(activate(quint64(other.winId())));
        QTest::qWait(300);
        QVERIFY(activate(game.window()));
        const quint64 again = run.wait_for_window(VIEW_TITLE, 5000);
        QVERIFY2(again, "the view window did not come back");
        QTest::qWait(300);
        const int height_before = geometry(again).height();
        press("F1");
        QTRY_VERIFY_WITH_TIMEOUT(geometry(again).height() > height_before, 5000);
        screenshot_root(QStringLiteral("program_view_after_%1_close.png").arg(how));

        QVERIFY(xdotool({"windowclose", QString::number(run.wait_for_window(SETTINGS_TITLE))}));
        QVERIFY(run.process().waitForFinished(10000));
        QCOMPARE(run.process().exitCode(), 0);
    }

    void card_menu_left_open_while_the_card_ends() {
        GameClientProcess game;
        QVERIFY(game.ready());
        ProgramRun run(config_with(R"("view_show_stopwatch": false, "view_show_fixed": false,
            "dynamic_buffs": {"F1": {"name": "블레싱", "icon": "", "duration": 8, "alert_sec": 0,
            "sound": "", "vol": 100, "enabled": true}})"));
        QVERIFY(run.started());
        QVERIFY(run.wait_for_window(SETTINGS_TITLE));
        QVERIFY(activate(game.window()));
        press("F1");
        const quint64 view = run.wait_for_window(VIEW_TITLE, 5000);
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(geometry(view).height() >= 60, 3000);
        const QRect g = geometry(view);
        const int windows_before = run.mapped_windows();
        // The only card sits in the top-left corner: open its menu there.
        QVERIFY(xdotool({"mousemove", QString::number(g.x() + 20), QString::number(g.y() + 20)}));
        QVERIFY(xdotool({"click", "3"}));
        QTRY_VERIFY_WITH_TIMEOUT(run.mapped_windows() > windows_before, 3000);  // the menu
        screenshot_root("program_card_menu_open.png");
        // The card reaches zero under the open menu: the menu goes with it and
        // the program lives on.
        QTRY_VERIFY_WITH_TIMEOUT(run.mapped_windows() <= windows_before || !run.started(), 15000);
        QVERIFY2(run.started(), run.errors().constData());
        screenshot_root("program_card_menu_after_end.png");
        // Still alive and answering: its settings window closes it normally.
        const quint64 settings = run.wait_for_window(SETTINGS_TITLE);
        QVERIFY(settings);
        QVERIFY(xdotool({"windowclose", QString::number(settings)}));
        QVERIFY(run.process().waitForFinished(10000));
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process().exitCode(), 0);
    }

    // One press of J starts one timer, whatever Alt does while J stays down:
    // letting go of Alt first is no press of the plain J binding.
    void letting_go_of_alt_first_starts_only_the_alt_timer() {
        GameClientProcess game;
        QVERIFY(game.ready());
        ProgramRun run(config_with(R"("view_show_stopwatch": false, "view_show_fixed": false,
            "dynamic_buffs": {
              "Alt+J": {"name": "블레싱", "icon": "", "duration": 300, "alert_sec": 0,
                        "sound": "", "vol": 100, "enabled": true},
              "J": {"name": "속도 증가", "icon": "", "duration": 300, "alert_sec": 0,
                    "sound": "", "vol": 100, "enabled": true}})"));
        QVERIFY(run.started());
        QVERIFY(run.wait_for_window(SETTINGS_TITLE));
        QVERIFY(activate(game.window()));
        // Each step is held past a 20 ms poll, also on a loaded machine.
        for (const QStringList& step : {QStringList{"keydown", "alt"}, QStringList{"keydown", "j"},
                                        QStringList{"keyup", "alt"}, QStringList{"keyup", "j"}}) {
            QVERIFY(xdotool(step));
            QTest::qWait(250);
        }
        const quint64 view = run.wait_for_window(VIEW_TITLE, 5000);
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(geometry(view).height() >= 60, 3000);
        QTest::qWait(500);  // a second card, had one started, is laid out by now
        const QRect one_card = geometry(view);
        // A press of J on its own does start the J timer: a card joins, so the
        // first press had started only one.
        press("j");
        QTRY_VERIFY_WITH_TIMEOUT(geometry(view).height() > one_card.height(), 5000);
        screenshot_root("program_alt_then_j_cards.png");
        QVERIFY(xdotool({"windowclose", QString::number(run.wait_for_window(SETTINGS_TITLE))}));
        QVERIFY(run.process().waitForFinished(10000));
        QCOMPARE(run.process().exitCode(), 0);
    }
};

QTEST_MAIN(X11ProgramTest)
#include "x11_program_test.moc"
