#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "widgets/minute_second_dialog.h"
#include "widgets/minute_second_popup_filter.h"
#include "widgets/time_edit_dialog.h"

using namespace velmora;

namespace {
// Answers the next modal dialog once it is up (no waiting on wall time).
template <typename Dialog, typename Fn>
void answer_next_dialog(Fn fn) {
    QTimer::singleShot(0, [fn] {
        auto* dlg = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        fn(dlg);
    });
}
}  // namespace

class TestTimeDialogs : public QObject {
    Q_OBJECT
  private slots:
    void minute_second_start_values_data() {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::newRow("hours fold into minutes") << "1:30:00" << 90 << 0;
        QTest::newRow("not a time") << "abc" << 0 << 0;
        QTest::newRow("m:ss") << "12:05" << 12 << 5;
        QTest::newRow("above 999 minutes") << "1000:00" << 999 << 0;
    }
    void minute_second_start_values() {
        QFETCH(QString, initial);
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        MinuteSecondDialog dlg(nullptr, QStringLiteral("유지 시간"), initial);
        QCOMPARE(dlg.minutes_spin()->value(), minutes);
        QCOMPARE(dlg.seconds_spin()->value(), seconds);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("유지 시간"));
        QVERIFY(dlg.isModal());
    }

    void minute_second_value_and_preview() {
        MinuteSecondDialog dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("시간 입력"));
        dlg.minutes_spin()->setValue(90);
        dlg.seconds_spin()->setValue(7);
        QCOMPARE(dlg.value_text(), QStringLiteral("90:07"));
        QVERIFY(!dlg.findChildren<QLabel*>().isEmpty());
        bool preview_found = false;
        for (QLabel* l : dlg.findChildren<QLabel*>())
            preview_found |= l->text() == QStringLiteral("입력: 90:07");
        QVERIFY(preview_found);
        QCOMPARE(dlg.seconds_spin()->maximum(), 59);
        QCOMPARE(dlg.minutes_spin()->maximum(), 999);
    }

    void time_edit_start_values() {
        TimeEditDialog dlg(nullptr, QStringLiteral("시간 변경"), QStringLiteral("1:75"));
        QCOMPARE(dlg.hours_spin()->value(), 0);
        QCOMPARE(dlg.minutes_spin()->value(), 2);
        QCOMPARE(dlg.seconds_spin()->value(), 15);
        QCOMPARE(dlg.value_text(), QStringLiteral("0:02:15"));

        TimeEditDialog hms(nullptr, QStringLiteral("시간 변경"), QStringLiteral("1:02:03"));
        QCOMPARE(hms.value_text(), QStringLiteral("1:02:03"));
        TimeEditDialog bad(nullptr, QStringLiteral("시간 변경"), QStringLiteral("zz"));
        QCOMPARE(bad.value_text(), QStringLiteral("0:00:00"));
    }

    void popup_filter_accept_cancel_and_right_click() {
        QLineEdit edit(QStringLiteral("1:00"));
        int commits = 0;
        auto* filter = new _MinuteSecondPopupFilter(
            &edit, [&] { ++commits; }, QStringLiteral("알림 시간"));
        edit.installEventFilter(filter);
        edit.show();

        // Cancel: nothing changes, the press is still consumed.
        answer_next_dialog<MinuteSecondDialog>([](MinuteSecondDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("알림 시간"));
            QCOMPARE(d->minutes_spin()->value(), 1);
            d->minutes_spin()->setValue(5);
            d->reject();
        });
        QTest::mousePress(&edit, Qt::LeftButton);
        QCOMPARE(edit.text(), QStringLiteral("1:00"));
        QCOMPARE(commits, 0);

        // Accept 0:00: written and committed.
        answer_next_dialog<MinuteSecondDialog>([](MinuteSecondDialog* d) {
            d->minutes_spin()->setValue(0);
            d->seconds_spin()->setValue(0);
            d->accept();
        });
        QTest::mousePress(&edit, Qt::LeftButton);
        QCOMPARE(edit.text(), QStringLiteral("0:00"));
        QCOMPARE(commits, 1);

        // A right press passes on (no dialog opens).
        QMouseEvent right(QEvent::MouseButtonPress, QPointF(2, 2), edit.mapToGlobal(QPointF(2, 2)),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QVERIFY(!filter->eventFilter(&edit, &right));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
};

QTEST_MAIN(TestTimeDialogs)
#include "test_time_dialogs.moc"
