#include <QTest>

#include "widgets/time_text.h"

using namespace velmora;

class TestTimeText : public QObject {
    Q_OBJECT
  private slots:
    void fmt_ms_table_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "0:00";
        QTest::newRow("65") << 65 << "1:05";
        QTest::newRow("90 minutes") << 5400 << "90:00";
        QTest::newRow("an hour stays minutes") << 3600 << "60:00";
        QTest::newRow("negative") << -5 << "0:00";
    }
    void fmt_ms_table() {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(fmt_ms(seconds), text);
    }

    void parse_ms_table_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds");  // -1: no value
        QTest::newRow("m:ss") << "1:05" << 65;
        QTest::newRow("blanks around parts") << "  2 : 7 " << 127;
        QTest::newRow("seconds 60") << "0:60" << -1;
        QTest::newRow("h:mm:ss") << "1:30:00" << 5400;
        QTest::newRow("minutes 60 with hours") << "1:60:00" << -1;
        QTest::newRow("bare number") << "90" << -1;
        QTest::newRow("four parts") << "1:2:3:4" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("blank") << "   " << -1;
        QTest::newRow("minutes unbounded") << "999:59" << 59999;
        QTest::newRow("letters") << "a:05" << -1;
        QTest::newRow("empty part") << "1:" << -1;
        QTest::newRow("leading minus refused") << "-1:00" << -1;
        QTest::newRow("minus hours refused") << "-1:00:00" << -1;
        QTest::newRow("plus sign refused") << "+1:00" << -1;
        QTest::newRow("decimal refused") << "1.5:00" << -1;
        QTest::newRow("overflow") << "99999999999:00" << -1;
    }
    void parse_ms_table() {
        QFETCH(QString, text);
        QFETCH(int, seconds);
        const auto v = parse_ms(text);
        if (seconds < 0) {
            QVERIFY2(!v.has_value(), qPrintable(QString::number(v.value_or(0))));
        } else {
            QVERIFY(v.has_value());
            QCOMPARE(*v, seconds);
        }
    }

    void round_trip() {
        for (int s : {0, 1, 59, 60, 61, 599, 3600, 5999, 86399}) QCOMPARE(parse_ms(fmt_ms(s)), s);
    }

    void hms_and_lenient() {
        QCOMPARE(fmt_hms(0), QStringLiteral("0:00:00"));
        QCOMPARE(fmt_hms(3723), QStringLiteral("1:02:03"));
        QCOMPARE(fmt_hms(-4), QStringLiteral("0:00:00"));
        QCOMPARE(parse_time_lenient(QStringLiteral("1:75")), 135);
        QCOMPARE(parse_time_lenient(QStringLiteral("1:02:03")), 3723);
        QCOMPARE(parse_time_lenient(QStringLiteral("")), 0);
        QCOMPARE(parse_time_lenient(QStringLiteral("x")), 0);
        QCOMPARE(parse_time_lenient(QStringLiteral("-5:00")), 0);
        QCOMPARE(parse_time_lenient(QStringLiteral("1:2:3:4")), 0);
    }
};

QTEST_APPLESS_MAIN(TestTimeText)
#include "test_time_text.moc"
