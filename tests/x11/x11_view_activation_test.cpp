// The view window on a real X server never takes the game's keyboard: with the
// stand-in game in front, clicks on the cards, their menus, an Alt or Ctrl
// drag and the time dialogs a card opens all leave (or give back) the game as
// the window in front and with the input focus, so the next hotkey still
// starts its card.
#include "../overlay/overlay_test_fixture.h"
#include "game_client_process.h"
#include "platform/desktop.h"
#include "support/stored_config.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <X11/Xlib.h>

#include <functional>

using namespace velmora;
using namespace velmora::testing;

namespace {

Display* display() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
}

// The top-level window that has the keyboard: what a key press reaches.
quint64 focus_window() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display(), &focus, &revert);
    return focus > PointerRoot ? platform::desktop().root_window(focus) : 0;
}

bool in_front(quint64 window) {
    return platform::desktop().foreground_window() == window && focus_window() == window;
}

QString who_is_in_front() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display(), &focus, &revert);
    QString names;
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle()) names += QStringLiteral(" %1=%2").arg(w->winId()).arg(w->title());
    return QStringLiteral("foreground %1, focus %2 (raw %3)%4")
        .arg(platform::desktop().foreground_window())
        .arg(focus_window())
        .arg(focus)
        .arg(names);
}

// A switch of the foreground is the window manager's answer to a request the
// click sent it; give it time to arrive before saying that none came.
bool stays_in_front(quint64 window, int ms = 600) {
    QDeadlineTimer until(ms);
    while (!until.hasExpired()) {
        if (!in_front(window)) return false;
        QTest::qWait(25);
    }
    return in_front(window);
}

void press(const QString& key) {
    QVERIFY(xdotool({"keydown", key}));
    QTest::qWait(60);
    QVERIFY(xdotool({"keyup", key}));
}

bool move_pointer(const QPoint& p) {
    return xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
}

QPoint centre_of(QWidget* card) { return card->mapToGlobal(card->rect().center()); }

// Menus and dialogs run event loops of their own, inside the very wait that
// delivered the click: `step` is called every 30 ms from within them until it
// says it is done, or until the deadline closes whatever is still open.
class Driver : public QObject {
  public:
    explicit Driver(std::function<bool()> step) : step_(std::move(step)), until_(15000) {
        timer_.setInterval(30);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (finished_) return;
            if (until_.hasExpired()) {
                timed_out = true;
                finished_ = true;
                if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    dialog->reject();
                return;
            }
            finished_ = step_();
        });
        timer_.start();
    }
    bool finished() const { return finished_; }
    bool timed_out = false;

  private:
    std::function<bool()> step_;
    QDeadlineTimer until_;
    QTimer timer_;
    bool finished_ = false;
};

QMenu* open_menu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

QAction* action_named(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

}  // namespace

class X11ViewActivationTest : public QObject {
    Q_OBJECT

    std::unique_ptr<OverlayFixture> f_;
    std::unique_ptr<GameClientProcess> game_;

    FixedBuff* click_card() { return f_->overlay->cards().fixed_card("npc1"); }
    Stopwatch* stopwatch() { return f_->overlay->cards().stopwatch(); }
    QWidget* card_named(const QString& which) {
        if (which == "stopwatch") return stopwatch();
        return click_card();
    }

    // The game still has the keyboard: the next bound key starts its card.
    void expect_hotkeys_reach_the_game() {
        QVERIFY2(stays_in_front(game_->window()), qPrintable(who_is_in_front()));
        QVERIFY(!f_->overlay->cards().has_dynamic("F1"));
        press("F1");
        QTRY_VERIFY_WITH_TIMEOUT(f_->overlay->cards().has_dynamic("F1"), 3000);
    }

  private slots:
    void initTestCase() {
        QFont::insertSubstitution("Malgun Gothic", "NanumGothic");
        QCOMPARE(platform::desktop().name(), QStringLiteral("x11"));
    }

    // The game in front, the view shown over it: showing took nothing.
    void init() {
        f_ = std::make_unique<OverlayFixture>(false);
        set_stored("dynamic_buffs", Json{{"F1", hotkey_record("블레싱", 60)}});
        set_stored("fixed_buffs", Json::array({click_record("npc1", "NPC 버프", 1800)}));
        set_stored("pos", Json::array({600, 300}));
        game_ = std::make_unique<GameClientProcess>();
        QVERIFY(game_->ready());
        QVERIFY(activate_window(game_->window()));
        QTRY_VERIFY(in_front(game_->window()));
        f_->start();
        QTRY_VERIFY(f_->overlay->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(f_->overlay.get()));
        QVERIFY(click_card() && click_card()->isVisible() && stopwatch()->isVisible());
        QVERIFY2(stays_in_front(game_->window(), 300), qPrintable(who_is_in_front()));
    }

    void cleanup() {
        xdotool({"mousemove", "5", "5"});
        f_.reset();
        game_.reset();
    }

    void a_left_click_runs_the_card_and_leaves_the_game_in_front_data() {
        QTest::addColumn<QString>("card");
        QTest::newRow("click timer") << "click";
        QTest::newRow("stopwatch") << "stopwatch";
    }
    void a_left_click_runs_the_card_and_leaves_the_game_in_front() {
        QFETCH(QString, card);
        QVERIFY(move_pointer(centre_of(card_named(card))));
        QVERIFY(xdotool({"click", "1"}));
        if (card == "stopwatch")
            QTRY_VERIFY_WITH_TIMEOUT(stopwatch()->running, 3000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(click_card()->running && click_card()->remaining == 1800,
                                     3000);
        expect_hotkeys_reach_the_game();
        screenshot_root(QStringLiteral("view_activation_%1_click.png").arg(card));
    }

    // The menu holds the pointer and the keyboard while it is open, as every
    // menu does, and gives them back when it closes.
    void a_card_menu_leaves_the_game_in_front_data() {
        QTest::addColumn<QString>("card");
        QTest::newRow("click timer") << "click";
        QTest::newRow("stopwatch") << "stopwatch";
    }
    void a_card_menu_leaves_the_game_in_front() {
        QFETCH(QString, card);
        bool menu_seen = false;
        Driver driver([&] {
            QMenu* menu = open_menu();
            if (!menu || !menu->isVisible()) return false;
            menu_seen = true;
            xdotool({"key", "Escape"});
            return true;
        });
        QVERIFY(move_pointer(centre_of(card_named(card))));
        QVERIFY(xdotool({"click", "3"}));
        QTRY_VERIFY_WITH_TIMEOUT(driver.finished(), 20000);
        QVERIFY(!driver.timed_out);
        QVERIFY(menu_seen);
        QTRY_VERIFY(!open_menu());
        QVERIFY(!stopwatch()->running && !click_card()->running);  // Escape chose nothing
        expect_hotkeys_reach_the_game();
    }

    // Typing a time needs the keyboard: the dialog takes it while it is open
    // and hands it back to the game when it closes.
    void a_time_dialog_gives_the_keyboard_back_to_the_game_data() {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::newRow("click timer") << "click"
                                     << "남은 시간 변경"
                                     << "남은 시간 변경";
        QTest::newRow("stopwatch") << "stopwatch"
                                   << "시간 변경"
                                   << "시간 변경";
    }
    void a_time_dialog_gives_the_keyboard_back_to_the_game() {
        QFETCH(QString, card);
        QFETCH(QString, item);
        QFETCH(QString, title);
        bool chosen = false;
        bool typed = false;
        Driver driver([&] {
            if (!chosen) {
                QMenu* menu = open_menu();
                QAction* action = menu && menu->isVisible() ? action_named(menu, item) : nullptr;
                if (!action) return false;
                menu->setActiveAction(action);
                xdotool({"key", "Return"});
                chosen = true;
                return false;
            }
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!typed) {
                if (!dialog || dialog->windowTitle() != title || !dialog->isVisible()) return false;
                if (!in_front(quint64(dialog->winId()))) return false;
                // The first field (minutes, or hours) three steps up, then OK.
                xdotool({"key", "Up", "Up", "Up", "Return"});
                typed = true;
                return false;
            }
            return !dialog;
        });
        QVERIFY(move_pointer(centre_of(card_named(card))));
        QVERIFY(xdotool({"click", "3"}));
        QTRY_VERIFY_WITH_TIMEOUT(driver.finished(), 20000);
        QVERIFY2(!driver.timed_out, chosen ? "the dialog never had the keyboard" : "no menu item");
        if (card == "stopwatch") {
            QCOMPARE(stopwatch()->elapsed, 3 * 3600);
        } else {
            QVERIFY(click_card()->running);
            QVERIFY(click_card()->remaining > 170 && click_card()->remaining <= 180);
        }
        expect_hotkeys_reach_the_game();
    }

    // Alt is also the window manager's own move binding; Ctrl reaches the view.
    void dragging_the_view_leaves_the_game_in_front_data() {
        QTest::addColumn<QString>("modifier");
        QTest::newRow("Alt") << "alt";
        QTest::newRow("Ctrl") << "ctrl";
    }
    void dragging_the_view_leaves_the_game_in_front() {
        QFETCH(QString, modifier);
        const QPoint before = f_->overlay->pos();
        QPoint at = centre_of(click_card());
        QVERIFY(move_pointer(at));
        QVERIFY(xdotool({"keydown", modifier}));
        QVERIFY(xdotool({"mousedown", "1"}));
        for (int i = 0; i < 8; ++i) {
            at += QPoint(-10, 8);
            QTest::qWait(20);
            QVERIFY(move_pointer(at));
        }
        QTest::qWait(50);
        QVERIFY(xdotool({"mouseup", "1"}));
        QVERIFY(xdotool({"keyup", modifier}));
        QTRY_COMPARE_WITH_TIMEOUT(f_->overlay->pos(), before + QPoint(-80, 64), 3000);
        QVERIFY(!click_card()->running);  // a drag is no click
        expect_hotkeys_reach_the_game();
    }
};

QTEST_MAIN(X11ViewActivationTest)
#include "x11_view_activation_test.moc"
