#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

#include "base/clock.h"
#include "audio/tts_cache.h"
#include "audio/tts_voices.h"
#include "support/fake_clock.h"

using namespace velmora;

class TtsVoicesTest : public QObject {
    Q_OBJECT
  private slots:
    void estimate() {
        QCOMPARE(estimate_tts_duration_ms(QString::fromUtf8("버프, 10초 후 종료됩니다.")), 3620);
        QCOMPARE(estimate_tts_duration_ms(QString::fromUtf8("버프, 종료되었습니다.")), 2940);
        QCOMPARE(estimate_tts_duration_ms("a"), 1200);
        QCOMPARE(estimate_tts_duration_ms("   "), 1000);
        QCOMPARE(estimate_tts_duration_ms(""), 1000);
    }

    void spoken_texts() {
        QCOMPARE(tts_alert_text("  ", 10), QString::fromUtf8("버프, 10초 후 종료됩니다."));
        QCOMPARE(tts_alert_text(" 블레스 ", -4), QString::fromUtf8("블레스, 0초 후 종료됩니다."));
        QCOMPARE(tts_end_text(""), QString::fromUtf8("버프, 종료되었습니다."));
        QCOMPARE(tts_preview_text("TTS - SunHi"),
                 QString::fromUtf8("TTS - SunHi 음성 미리듣기입니다."));
    }

    void voice_values() {
        QVERIFY(is_tts_sound("  tts:ko-KR-SunHiNeural"));
        QVERIFY(!is_tts_sound("ding.wav"));
        QCOMPARE(get_tts_voice(" tts: ko-KR-InJoonNeural "), QString("ko-KR-InJoonNeural"));
        QCOMPARE(get_tts_voice("ding.wav"), QString());
        QCOMPARE(tts_sound_value(" ko-KR-SunHiNeural "), QString("tts:ko-KR-SunHiNeural"));
        QCOMPARE(tts_sound_value("  "), QString());
        QCOMPARE(TTS_VOICE_OPTIONS.size(), 2);
        QCOMPARE(TTS_RATE, QString("+20%"));
    }

    void labels_and_display_names_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("display");
        QTest::newRow("sunhi cut")
            << "tts:ko-KR-SunHiNeural" << 10 << "TTS - SunHi" << QString::fromUtf8("TTS - SunH…");
        QTest::newRow("sunhi whole") << "tts:ko-KR-SunHiNeural" << 12 << "TTS - SunHi"
                                     << "TTS - SunHi";
        QTest::newRow("injoon") << "tts:ko-KR-InJoonNeural" << 999 << "TTS - InJoon"
                                << "TTS - InJoon";
        QTest::newRow("bare tts") << "tts:" << 10 << "TTS"
                                  << "TTS";
        QTest::newRow("unknown voice") << "tts:en-US-Aria" << 999 << "TTS - en-US-Aria"
                                       << "TTS - en-US-Aria";
        QTest::newRow("bracket") << "tts:x [beta]" << 999 << "TTS - x"
                                 << "TTS - x";
        QTest::newRow("empty") << "  " << 10 << "TTS" << QString::fromUtf8("무음");
        QTest::newRow("windows path") << "C:\\Games\\RO\\sounds\\bell ring.mp3" << 999 << "TTS"
                                      << "bell ring";
        QTest::newRow("relative") << "sub/ding.wav" << 999 << "TTS"
                                  << "ding";
        QTest::newRow("dot file") << ".mp3" << 999 << "TTS"
                                  << ".mp3";
        QTest::newRow("only slashes") << "//" << 999 << "TTS" << QString::fromUtf8("사운드");
        QTest::newRow("long file")
            << "abcdefghijklmno.wav" << 12 << "TTS" << QString::fromUtf8("abcdefghijkl…");
        QTest::newRow("korean") << QString::fromUtf8("알림음이름아주길다.mp3") << 5 << "TTS"
                                << QString::fromUtf8("알림음이름…");
    }
    void labels_and_display_names() {
        QFETCH(QString, value);
        QFETCH(int, limit);
        QFETCH(QString, label);
        QFETCH(QString, display);
        QCOMPARE(sound_display_name(value, limit), display);
        if (is_tts_sound(value)) QCOMPARE(tts_voice_label(value), label);
    }

    void file_names_are_unique_and_timed() {
        velmora::testing::FakeClock clock(0, 1'767'225'600'123);
        const QString a = tts_cache_file_name();
        const QString b = tts_cache_file_name();
        QVERIFY(a != b);
        QVERIFY(QRegularExpression("^tts_1767225600123_[0-9a-f]{32}\\.mp3$").match(a).hasMatch());
    }

    void trimming_keeps_the_newest_hundred() {
        QTemporaryDir tmp;
        const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-1);
        auto make = [&](const QString& name, int age_rank) {
            QFile f(tmp.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            f.flush();
            f.setFileTime(base.addSecs(age_rank), QFileDevice::FileModificationTime);
        };
        // 101 speech files; the oldest carries rank 0.
        for (int i = 0; i < 101; ++i) make(QString("tts_%1.mp3").arg(1000 - i), i);
        make("OLD_UPPER.MP3", 500);  // counts, but is newer than the oldest
        make("notes.txt", -100);     // never touched, however old
        make("ancient.wav", -100);
        trim_tts_cache(tmp.path(), 100);
        const QStringList left = QDir(tmp.path()).entryList(QDir::Files);
        QCOMPARE(left.size(), 100 + 2);
        QVERIFY(!left.contains("tts_1000.mp3"));
        QVERIFY(!left.contains("tts_999.mp3"));  // 102 mp3 files -> two oldest go
        QVERIFY(left.contains("notes.txt"));
        QVERIFY(left.contains("ancient.wav"));
        QVERIFY(left.contains("OLD_UPPER.MP3"));

        trim_tts_cache(tmp.path(), 100);  // at the limit: nothing more goes
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files).size(), 102);
        trim_tts_cache(tmp.filePath("missing"), 100);  // not a folder: nothing happens
    }

    void trimming_exactly_one_over() {
        QTemporaryDir tmp;
        const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-1);
        for (int i = 0; i < 101; ++i) {
            QFile f(tmp.filePath(QString("tts_%1.mp3").arg(i, 3, 10, QChar('0'))));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.setFileTime(base.addSecs(200 - i), QFileDevice::FileModificationTime);
        }
        trim_tts_cache(tmp.path());
        const QStringList left = QDir(tmp.path()).entryList(QDir::Files);
        QCOMPARE(left.size(), 100);
        QVERIFY(!left.contains("tts_100.mp3"));  // oldest by time, not by name
    }

    void two_trimmers_at_once_are_harmless() {
        QTemporaryDir tmp;
        const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-1);
        for (int i = 0; i < 150; ++i) {
            QFile f(tmp.filePath(QString("tts_%1.mp3").arg(i)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.setFileTime(base.addSecs(i), QFileDevice::FileModificationTime);
        }
        std::thread a([&] { trim_tts_cache(tmp.path()); });
        std::thread b([&] { trim_tts_cache(tmp.path()); });
        a.join();
        b.join();
        const QStringList left = QDir(tmp.path()).entryList(QDir::Files);
        QCOMPARE(left.size(), 100);
        QVERIFY(left.contains("tts_149.mp3"));
        QVERIFY(!left.contains("tts_49.mp3"));
    }
};

QTEST_GUILESS_MAIN(TtsVoicesTest)
#include "test_tts_voices.moc"
