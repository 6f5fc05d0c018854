/*
 * Exercises the parts around the cards: the pulsing border, the backdrop panel, the toast with its
 * outlined label, and the event filter that drags the window while Alt or Ctrl is held. Animation
 * steps and most mouse events are fed in by hand, so their results are exact. Painting is checked
 * on rendered images, and in one case on the regions of real paint events, which needs a shown
 * window. Stored settings live in a data directory made anew for each test.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <memory>

#include "config/config.h"
#include "overlay/cards/alt_move_filter.h"
#include "overlay/cards/card_painting.h"
#include "overlay/cards/drag_background_panel.h"
#include "overlay/cards/fixed_buff.h"
#include "overlay/cards/hotkey_border_overlay.h"
#include "overlay/cards/outline_label.h"
#include "overlay/cards/pause_toast_popup.h"
#include "support/temp_data_dir.h"
#include "support/stored_config.h"

using namespace velmora;

namespace {
// The local point is always (3, 3); the drag tests depend on the global point, which is the one
// callers choose. For moves, pass Qt::NoButton as the button and the held ones as buttons, as Qt
// does.
QMouseEvent mouse(QEvent::Type type, QPoint global, Qt::MouseButton button,
                  Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    return QMouseEvent(type, QPointF(3, 3), QPointF(global), button, buttons, mods);
}
}  // namespace

class TestFrameWidgets : public QObject {
    Q_OBJECT
  private slots:
    // A new border reads the stored pause flag, so a value left by another test would change the
    // mode it starts in.
    void init() { tmp_ = std::make_unique<testing::TempDataDir>(); }
    void cleanup() { tmp_.reset(); }

    void border_modes_and_pulse() {
        QWidget host;
        HotkeyBorderOverlay border(&host);
        QCOMPARE(border.mode(), QStringLiteral("none"));
        QVERIFY(border.testAttribute(Qt::WA_TransparentForMouseEvents));
        // Mode names are trimmed and lowercased before they are compared.
        border.set_mode(QStringLiteral("  PAUSE "));
        QCOMPARE(border.mode(), QStringLiteral("pause"));
        QVERIFY(border._pulse_timer->isActive());
        QCOMPARE(border._pulse_timer->interval(), 40);
        QList<int> alphas;
        // Steps are called directly, with no event loop running in between, so the 40 ms timer
        // cannot add steps of its own.
        for (int i = 0; i < 18; ++i) {
            border.pulse_step();
            alphas << border._pulse_alpha;
        }
        QCOMPARE(alphas.mid(0, 3), QList<int>({72, 84, 96}));
        // Each step adds 12 to the starting 60: sixteen steps give 60 + 192 = 252. The next would
        // be 264, so it stops at 255 and turns round, and the one after gives 243.
        QCOMPARE(alphas.at(15), 252);
        QCOMPARE(alphas.at(16), 255);
        QCOMPARE(alphas.at(17), 243);
        // pause -> chat keeps the running pulse.
        border.set_mode(QStringLiteral("chat"));
        QCOMPARE(border._pulse_alpha, 243);
        QCOMPARE(border._pulse_dir, -1);
        // none resets; coming back starts at 60.
        border.set_mode(QStringLiteral("none"));
        QVERIFY(!border._pulse_timer->isActive());
        QCOMPARE(border._pulse_alpha, 60);
        border.set_mode(QStringLiteral("chat"));
        QCOMPARE(border._pulse_alpha, 60);
        QCOMPARE(border._pulse_dir, 1);
        // An unknown name is treated as none.
        border.set_mode(QStringLiteral("bogus"));
        QCOMPARE(border.mode(), QStringLiteral("none"));
        // Bottom of the wave turns upwards again.
        border._pulse_alpha = 63;
        border._pulse_dir = -1;
        border.pulse_step();
        // 63 - 12 = 51 would fall below the floor, so the value is held at 60 and the direction
        // flips.
        QCOMPARE(border._pulse_alpha, 60);
        QCOMPARE(border._pulse_dir, 1);
    }

    void a_pulse_step_repaints_only_the_band_the_border_is_drawn_in() {
        QWidget host;
        host.resize(420, 130);
        HotkeyBorderOverlay border(&host);
        border.setGeometry(host.rect());
        // Only a shown window gets real paint events, which the second half of this test records.
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        border.set_mode(QStringLiteral("pause"));
        // Stops the timer so that the alphas set below stay put and the only step is the one made
        // by hand.
        border._pulse_timer->stop();
        for (const int alpha : {60, 255}) {
            // Everything the border draws, at its faintest and strongest,
            // lies inside the band a step repaints.
            border._pulse_alpha = alpha;
            QImage drawn(border.size(), QImage::Format_ARGB32_Premultiplied);
            // Starts fully transparent, so a pixel with any alpha must have been drawn by the
            // border.
            drawn.fill(Qt::transparent);
            border.render(&drawn);
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    if (qAlpha(drawn.pixel(x, y)) != 0)
                        QVERIFY2(border.border_band().contains(QPoint(x, y)),
                                 qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
        // Notes the region of each paint event and returns false, so the border still paints as
        // usual.
        struct PaintRegions : QObject {
            QList<QRegion> regions;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint) regions << static_cast<QPaintEvent*>(e)->region();
                return false;
            }
        } painted;
        // Clears out paints still pending from showing the window. Recorded later, a full repaint
        // would look like a step that covers the centre.
        QApplication::processEvents();
        border.installEventFilter(&painted);
        border.pulse_step();
        // The repaint arrives through the event loop, so this keeps processing events until one
        // has been seen.
        QTRY_VERIFY(!painted.regions.isEmpty());
        for (const QRegion& r : painted.regions) {
            // (210, 65) is the middle of the 420 x 130 border, which a step must leave alone,
            // while two opposite corners must be included.
            QVERIFY(!r.contains(QPoint(210, 65)));
            QVERIFY(r.contains(QPoint(0, 0)) && r.contains(QPoint(419, 129)));
        }
    }

    void panel_paints_the_asked_part_as_the_whole_frame_would() {
        // A tall panel (thirty cards) painted whole and in parts, against one
        // antialiased fill of its frame.
        QWidget host;
        DragBackgroundPanel panel(&host);
        panel.resize(80, 2300);
        QImage reference(panel.size(), QImage::Format_ARGB32_Premultiplied);
        reference.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the reference is read.
            QPainter p(&reference);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(card_backdrop_color());
            // The half-pixel inset leaves the outermost pixels only partly covered, so they are
            // fainter than the inside. Painting in parts has to reproduce those edges without
            // adding new ones where a part ends.
            p.drawRect(QRectF(panel.rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
        const auto render = [&panel](const QRect& part) {
            QImage out(panel.size(), QImage::Format_ARGB32_Premultiplied);
            out.fill(Qt::transparent);
            // The offset equals the part's own corner, so pixels land where they would in the
            // whole panel and the same rectangle can be cut from both images. Leaving out the
            // window background keeps it to what the panel paints itself.
            panel.render(&out, part.topLeft(), QRegion(part), QWidget::DrawChildren);
            return out.copy(part);
        };
        // The whole panel, a card height at the top, a piece inside that touches no edge, the last
        // 74 rows (2300 - 74 = 2226) and a strip of the right edge one pixel wide.
        for (const QRect& part : {panel.rect(), QRect(0, 0, 80, 74), QRect(3, 1000, 40, 74),
                                  QRect(0, 2226, 80, 74), QRect(79, 5, 1, 131)})
            QCOMPARE(render(part), reference.copy(part));
    }

    void border_starts_in_pause_when_paused() {
        // Must be stored before the border is built, because no set_mode() call follows.
        set_stored("global_paused", true);
        QWidget host;
        HotkeyBorderOverlay border(&host);
        QCOMPARE(border.mode(), QStringLiteral("pause"));
    }

    void toast_colours_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fill");
        QTest::newRow("pause") << "⏸ 일시정지"
                               << "#ff4040";
        QTest::newRow("chat") << "💬 채팅모드"
                              << "#5ad2ff";
        QTest::newRow("resume") << "▶ 재개됨"
                                << "#00ff7f";
        // This text contains both the chat word and the resume word, so it pins down which is
        // matched first.
        QTest::newRow("chat wins") << "채팅 재개"
                                   << "#5ad2ff";
    }
    void toast_colours() {
        QFETCH(QString, text);
        QFETCH(QString, fill);
        PauseToastPopup toast;
        toast.set_text(text);
        QCOMPARE(toast.label()->text(), text);
        QCOMPARE(toast.label()->fill_color(), QColor(fill));
        QCOMPARE(toast.label()->outline_color(), QColor(0, 0, 0, 160));
        QCOMPARE(toast.label()->outline_width(), 1);
        QCOMPARE(toast.objectName(), QStringLiteral("PauseToastPopup"));
        QVERIFY(toast.windowFlags() & Qt::Tool);
        QVERIFY(toast.testAttribute(Qt::WA_ShowWithoutActivating));
        // The toast is at least as wide as its label wants to be, so setting a text must also
        // resize the window.
        QVERIFY(toast.width() >= toast.label()->sizeHint().width());
    }

    void outline_label_size_hint_grows() {
        OutlineLabel plain(QStringLiteral("abc"));
        QLabel reference(QStringLiteral("abc"));
        // The extra size fits 2 * (width + 1) in both directions: 6 for width 2, and 8 for the
        // width 3 set below.
        QCOMPARE(plain.sizeHint(), reference.sizeHint() + QSize(6, 6));  // width 2 initially
        plain.set_colors(QColor("#ff0000"), QColor(10, 20, 30, 255), 3);
        // The outline was given with alpha 255 but comes back with 160; only its red, green and
        // blue are kept.
        QCOMPARE(plain.outline_color(), QColor(10, 20, 30, 160));
        QCOMPARE(plain.sizeHint(), reference.sizeHint() + QSize(8, 8));
    }

    void alt_drag_moves_the_window() {
        QWidget overlay;
        overlay.setGeometry(100, 100, 80, 80);
        QWidget child(&overlay);
        overlay.show();
        _AltMoveFilter filter(&overlay);
        // Taken from the frame geometry, as are the later checks, so any window decoration cancels
        // out.
        const QPoint start = overlay.frameGeometry().topLeft();

        // Alt and Ctrl together: an Alt drag.
        auto press = mouse(QEvent::MouseButtonPress, start + QPoint(10, 10), Qt::LeftButton,
                           Qt::LeftButton, Qt::AltModifier | Qt::ControlModifier);
        // The event is aimed at the child, yet the filter takes it and moves the whole overlay.
        QVERIFY(filter.eventFilter(&child, &press));
        QVERIFY(filter._active);
        // With both keys down, Alt becomes the key that must stay held.
        QCOMPARE(filter._hold_mod, Qt::AltModifier);
        auto move = mouse(QEvent::MouseMove, start + QPoint(60, 30), Qt::NoButton, Qt::LeftButton,
                          Qt::AltModifier);
        QVERIFY(filter.eventFilter(&child, &move));
        // The pointer went from (10, 10) to (60, 30) relative to the start, so the window moves by
        // (50, 20).
        QCOMPARE(overlay.frameGeometry().topLeft(), start + QPoint(50, 20));
        // Alt released mid-drag: no more moving, but the moves are still consumed.
        auto move2 = mouse(QEvent::MouseMove, start + QPoint(90, 90), Qt::NoButton, Qt::LeftButton,
                           Qt::ControlModifier);
        // Ctrl is still down here, but it does not stand in for the Alt that began the drag.
        QVERIFY(filter.eventFilter(&child, &move2));
        QCOMPARE(overlay.frameGeometry().topLeft(), start + QPoint(50, 20));
        auto release =
            mouse(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // The release ends the drag even though no key is held any more.
        QVERIFY(filter.eventFilter(&child, &release));
        QVERIFY(!filter._active);
        // Ctrl alone starts a Ctrl drag.
        auto ctrl = mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton,
                          Qt::ControlModifier);
        QVERIFY(filter.eventFilter(&overlay, &ctrl));
        QCOMPARE(filter._hold_mod, Qt::ControlModifier);
        QVERIFY(filter.eventFilter(&overlay, &release));
    }

    void plain_presses_and_other_windows_pass() {
        QWidget overlay;
        // A separate top-level window, not a child of the overlay, so its events are none of the
        // filter's business.
        QWidget other;
        _AltMoveFilter filter(&overlay);
        auto plain = mouse(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
        QVERIFY(!filter.eventFilter(&overlay, &plain));
        auto alt = mouse(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton,
                         Qt::AltModifier);
        QVERIFY(!filter.eventFilter(&other, &alt));
        auto right = mouse(QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton,
                           Qt::AltModifier);
        QVERIFY(!filter.eventFilter(&overlay, &right));
        QVERIFY(!filter._active);
        auto stray_move =
            mouse(QEvent::MouseMove, QPoint(9, 9), Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
        // Alt with the left button held is not enough: without a press that started a drag, the
        // move passes through.
        QVERIFY(!filter.eventFilter(&overlay, &stray_move));
    }

    void installed_filter_keeps_alt_presses_from_cards() {
        QWidget overlay;
        Json r = Json::object();
        r["duration"] = 60;
        auto* card = new FixedBuff(ClickTimer::from_json(r), &overlay);
        overlay.show();
        auto* filter = new _AltMoveFilter(&overlay);
        // Installed on the application, the filter sees each event before the card does.
        qApp->installEventFilter(filter);
        auto alt = mouse(QEvent::MouseButtonPress, card->mapToGlobal(QPoint(5, 5)), Qt::LeftButton,
                         Qt::LeftButton, Qt::AltModifier);
        QApplication::sendEvent(card, &alt);
        auto up = mouse(QEvent::MouseButtonRelease, card->mapToGlobal(QPoint(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::AltModifier);
        QApplication::sendEvent(card, &up);
        QVERIFY(!card->_pressed);
        // A click that got through would have restarted the card at 60.
        QCOMPARE(card->remaining, 0);  // the release never reached it either
        auto plain = mouse(QEvent::MouseButtonPress, card->mapToGlobal(QPoint(5, 5)),
                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(card, &plain);
        // The same press without a modifier goes past the filter and reaches the card.
        QVERIFY(card->_pressed);
        // Taken off the application before the overlay, which owns the filter, destroys it.
        qApp->removeEventFilter(filter);
    }

  private:
    std::unique_ptr<testing::TempDataDir> tmp_;
};

QTEST_MAIN(TestFrameWidgets)
#include "test_frame_widgets.moc"
