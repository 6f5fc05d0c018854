#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <thread>

#include "audio/player_sound_backend.h"
#include "audio/sound_api.h"
#include "audio/sound_player.h"
#include "audio/tts_player.h"
#include "config/config.h"
#include "fake_speech_server.h"
#include "sound_fixtures.h"
#include "support/temp_data_dir.h"
#include "support/stored_config.h"

using namespace velmora;
using velmora::testing::FakeSpeechServer;
using velmora::testing::TempDataDir;

class TtsPlayerTest : public QObject {
    Q_OBJECT
  private:
    QByteArray mp3_;

  private slots:
    void initTestCase() {
        QTemporaryDir tmp;
        QVERIFY(velmora::testing::make_tone(tmp.filePath("v.mp3"), 0.4));
        QFile f(tmp.filePath("v.mp3"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        mp3_ = f.readAll();
    }

    void nothing_to_say_returns_zero() {
        TempDataDir d;
        std::atomic<int> calls{0};
        TTSPlayer engine(d.paths().TTS_CACHE_DIR, [&] {
            return SpeechSynthesizer([&](auto&&...) {
                ++calls;
                return false;
            });
        });
        QCOMPARE(engine.speak("tts:", "text"), 0);
        QCOMPARE(engine.speak("ding.wav", "text"), 0);
        QCOMPARE(engine.speak("tts:ko-KR-SunHiNeural", "   "), 0);
        QCOMPARE(calls.load(), 0);
        QVERIFY(QFileInfo(d.paths().TTS_CACHE_DIR).isDir());  // made at construction
    }

    void two_alerts_at_once_make_two_files_and_two_sounds() {
        TempDataDir d;
        FakeSpeechServer server;
        server.audio = mp3_;
        QVERIFY(server.listen());
        set_stored("tts_service", {{"url", ss(server.url())}});
        SoundSystem system;
        QVERIFY(SFX);
        QSignalSpy started(SFX, &SoundPlayer::started);
        TTSPlayer engine(d.paths().TTS_CACHE_DIR);
        QSignalSpy ready(&engine, &TTSPlayer::play_ready);

        const QString alert = QString::fromUtf8("버프, 10초 후 종료됩니다.");
        QCOMPARE(engine.speak("tts:ko-KR-SunHiNeural", alert, 80, "buff:1"), 3620);
        QCOMPARE(engine.speak(" tts:ko-KR-InJoonNeural ", alert, 60, "buff:2"), 3620);
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 2, 10000);

        const QStringList files =
            QDir(d.paths().TTS_CACHE_DIR).entryList({"tts_*.mp3"}, QDir::Files);
        QCOMPARE(files.size(), 2);
        QSet<QString> tags;
        for (const auto& call : started) {
            tags.insert(call.at(2).toString());
            QVERIFY(files.contains(QFileInfo(call.at(0).toString()).fileName()));
        }
        QCOMPARE(tags, (QSet<QString>{"buff:1", "buff:2"}));
        QCOMPARE(server.text_frames.size(), 2);
        // Until the player reports the real length, the estimate stands in for it.
        const QString first = started.at(0).at(0).toString();
        QVERIFY(SFX->get_duration_ms(first, 0) > 0);
        // The two sounds overlap.
        QCOMPARE(SFX->_active.size(), 2);
        SFX->stop_tag("buff:1");
        QCOMPARE(SFX->_active.size(), 1);
        erase_stored("tts_service");
    }

    void failed_synthesis_plays_nothing() {
        TempDataDir d;
        FakeSpeechServer server;
        server.mode = FakeSpeechServer::Mode::NoAudio;
        QVERIFY(server.listen());
        set_stored("tts_service", {{"url", ss(server.url())}});
        SoundSystem system;
        QSignalSpy started(SFX, &SoundPlayer::started);
        QCOMPARE(play_selected_sound("tts:ko-KR-SunHiNeural", 100, "t", "a"), 1200);
        QTRY_COMPARE_WITH_TIMEOUT(server.text_frames.size(), 1, 5000);
        QTRY_COMPARE(server.text_frames[0].size(), 2);
        QTest::qWait(200);  // the worker gives up right after turn.end
        QCOMPARE(started.size(), 0);
        QCOMPARE(QDir(d.paths().TTS_CACHE_DIR).entryList(QDir::Files).size(), 0);
        erase_stored("tts_service");
    }

    void workers_outliving_their_engine_are_harmless() {
        TempDataDir d;
        std::atomic<bool> release{false};
        std::atomic<bool> finished{false};
        {
            TTSPlayer engine(d.paths().TTS_CACHE_DIR, [&] {
                return SpeechSynthesizer(
                    [&](const QString&, const QString&, const QString&, const QString& out) {
                        while (!release) std::this_thread::yield();
                        QFile f(out);
                        f.open(QIODevice::WriteOnly);
                        f.write("x");
                        finished = true;
                        return true;
                    });
            });
            QVERIFY(engine.speak("tts:ko-KR-SunHiNeural", "hi") > 0);
        }
        release = true;
        QTRY_VERIFY(finished.load());
        QTest::qWait(50);
    }
};

QTEST_MAIN(TtsPlayerTest)
#include "test_tts_player.moc"
