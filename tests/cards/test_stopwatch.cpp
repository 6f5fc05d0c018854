/*
 * Drives a stopwatch card with synthetic mouse events and direct calls, taking time from a fake
 * clock so that no test waits for real seconds. A fresh data folder and clock stand ready before a
 * card is built; the tests then move the clock and call tick() by hand, so the count does not
 * depend on the card's timer firing. The checks read the card's fields directly to pin
 * whole-second counting through stop, resume, reset, typed times and the modal time dialog.
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <memory>

#include "overlay/cards/stopwatch.h"
#include "widgets/time_edit_dialog.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

using namespace velmora;

namespace {
// sendEvent delivers both events before returning, so the card's state can be checked right after
// the call.
void left_press(QWidget* w) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
    QMouseEvent r(QEvent::MouseButtonRelease, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)),
                  Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &r);
}
}  // namespace

class TestStopwatch : public QObject {
    Q_OBJECT
  private slots:
    // Runs before each test function and each data row, so a clock advanced by one test never
    // carries into the next.
    void init() {
        tmp_ = std::make_unique<testing::TempDataDir>();
        clock_ = std::make_unique<testing::FakeClock>();
    }
    void cleanup() {
        clock_.reset();
        tmp_.reset();
    }

    void whole_second_accounting() {
        Stopwatch sw;
        QVERIFY(!sw.running);
        QVERIFY(!sw.timer->isActive());
        left_press(&sw);  // starts on the press
        QVERIFY(sw.running);
        QCOMPARE(sw.timer->interval(), 200);
        clock_->advance(10'900);
        sw.tick();
        // 10.9 s have passed, and only the 10 whole seconds count.
        QCOMPARE(sw.elapsed, 10);
        left_press(&sw);  // stops, dropping the fraction
        QVERIFY(!sw.running);
        QCOMPARE(sw.elapsed, 10);
        // Stopping folds the count into _base_elapsed; the next run adds its own time to that, so
        // the 900 ms are gone for good.
        QCOMPARE(sw._base_elapsed, 10);
        QVERIFY(!sw._clock.isValid());
        QVERIFY(!sw.timer->isActive());
        clock_->advance(5'000);
        sw.tick();
        // Time that passes while stopped must not count, even if tick() is called.
        QCOMPARE(sw.elapsed, 10);
        left_press(&sw);  // continues from 10
        clock_->advance(55'000);
        sw.tick();
        QCOMPARE(sw.elapsed, 65);
        QCOMPARE(Stopwatch::fmt_elapsed(sw.elapsed), QStringLiteral("0:01:05"));
        QCOMPARE(Stopwatch::fmt_elapsed(3600), QStringLiteral("1:00:00"));
        QCOMPARE(Stopwatch::fmt_elapsed(-1), QStringLiteral("0:00:00"));
    }

    void reset_while_running() {
        Stopwatch sw;
        sw.start_run();
        clock_->advance(3'000);
        sw.tick();
        sw.reset();
        QCOMPARE(sw.elapsed, 0);
        QCOMPARE(sw._base_elapsed, 0);
        QVERIFY(!sw.running);
        QVERIFY(!sw.timer->isActive());
        QCOMPARE(sw.menu->actions().size(), 4);
        QCOMPARE(sw.menu->actions().at(0)->text(), QStringLiteral("시간 변경"));
        QCOMPARE(sw.menu->actions().at(1)->text(), QStringLiteral("초기화"));
    }

    void apply_elapsed_text_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");  // -1: unchanged
        QTest::newRow("h:mm:ss") << "1:02:03" << 3723;
        QTest::newRow("with zero hours") << "0:01:30" << 90;
        QTest::newRow("two pieces") << "2:05" << 125;
        // A lone number is accepted but gives 0, whereas a piece that is not a number makes the
        // call return false.
        QTest::newRow("one piece counts 0") << "77" << 0;
        QTest::newRow("negative stays 0") << "-1:00:00" << 0;
        QTest::newRow("not a number") << "1:x:00" << -1;
    }
    void apply_elapsed_text() {
        QFETCH(QString, text);
        QFETCH(int, expected);
        Stopwatch sw;
        // A start value of 42 tells a rejected text (still 42) from one accepted as 0.
        sw.elapsed = sw._base_elapsed = 42;
        const bool ok = sw.apply_elapsed_text(text);
        QCOMPARE(ok, expected >= 0);
        QCOMPARE(sw.elapsed, expected >= 0 ? expected : 42);
        QCOMPARE(sw._base_elapsed, sw.elapsed);
    }

    void context_event_never_reaches_the_view_window() {
        // The view window opens its own menu for context events that reach it.
        struct ViewWindow : QWidget {
            int menus = 0;
            void contextMenuEvent(QContextMenuEvent*) override { ++menus; }
        } view;
        // A context event that a child ignores travels on to its parent, so the count stays 0 only
        // if the card stops it.
        auto* sw = new Stopwatch(&view);
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), sw->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(sw, &e);
        QCOMPARE(view.menus, 0);
    }

    void change_elapsed_through_dialog() {
        Stopwatch sw;
        sw.start_run();
        clock_->advance(12'700);
        // Accepted while running: runs on from the new value.
        QTimer::singleShot(0, [this] {
            // Runs inside the dialog's nested event loop: it is queued before change_elapsed(),
            // which does not return until the dialog closes.
            auto* dlg = qobject_cast<TimeEditDialog*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            QCOMPARE(dlg->windowTitle(), QStringLiteral("시간 변경"));
            QCOMPARE(dlg->value_text(), QStringLiteral("0:00:12"));  // held while open
            // These 30 s must not count: the result is 1*3600 + 2*60 + 3 = 3723, not 3753.
            clock_->advance(30'000);
            dlg->hours_spin()->setValue(1);
            dlg->minutes_spin()->setValue(2);
            dlg->seconds_spin()->setValue(3);
            dlg->accept();
        });
        sw.change_elapsed();
        QVERIFY(sw.running);
        QCOMPARE(sw.elapsed, 3723);
        clock_->advance(2'000);
        sw.tick();
        QCOMPARE(sw.elapsed, 3725);

        // Cancelled: resumes from the value shown, nothing else changes.
        QTimer::singleShot(0, [] {
            auto* dlg = qobject_cast<TimeEditDialog*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            dlg->reject();
        });
        sw.change_elapsed();
        QVERIFY(sw.running);
        QCOMPARE(sw.elapsed, 3725);
    }

  private:
    std::unique_ptr<testing::TempDataDir> tmp_;
    std::unique_ptr<testing::FakeClock> clock_;
};

QTEST_MAIN(TestStopwatch)
#include "test_stopwatch.moc"
