// The program's end while spoken alerts are still being synthesised: the
// requests in flight are cancelled and their threads joined, so nothing runs
// on while the application is torn down. One process per run: the end is final.
#include <QtTest>
#include <atomic>

#include "audio/speech_workers.h"
#include "audio/tts_player.h"
#include "config/config.h"
#include "fake_speech_server.h"
#include "support/temp_data_dir.h"
#include "support/stored_config.h"

using namespace velmora;
using velmora::testing::FakeSpeechServer;
using velmora::testing::TempDataDir;

class SpeechWorkersTest : public QObject {
    Q_OBJECT
  private slots:
    void finished_workers_are_joined_as_new_ones_start() {
        std::atomic<int> ran{0};
        for (int i = 0; i < 5; ++i) QVERIFY(start_speech_worker([&] { ++ran; }));
        QTRY_COMPARE(ran.load(), 5);
        QTRY_COMPARE(running_speech_workers(), 0);
    }

    void quitting_cancels_requests_in_flight_and_joins_them() {
        TempDataDir d;
        // The service accepts the connection and never answers: without the
        // cancel each request would wait out its 10 s connection time-out,
        // longer than the quit waits for it.
        FakeSpeechServer server;
        server.mode = FakeSpeechServer::Mode::Silent;
        QVERIFY(server.listen());
        set_stored("tts_service", {{"url", ss(server.url())}});
        TTSPlayer* engine = get_tts_engine();
        QVERIFY(engine);
        QVERIFY(engine->speak("tts:ko-KR-SunHiNeural", QStringLiteral("첫 번째 알림")) > 0);
        QVERIFY(engine->speak("tts:ko-KR-InJoonNeural", QStringLiteral("두 번째 알림")) > 0);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests.size() >= 2, true, 10000);
        QCOMPARE(running_speech_workers(), 2);
        QSignalSpy failed(engine, &TTSPlayer::speak_failed);

        // The application's quit: its aboutToQuit runs the shutdown.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
        QCoreApplication::exec();
        QCOMPARE(running_speech_workers(), 0);
        // A request given up for the end is no failed alert: nothing plays in its place.
        QCOMPARE(failed.size(), 0);
        QVERIFY(shutdown_speech_workers(0));  // nothing left to wait for

        // After the end nothing new is started.
        QCOMPARE(engine->speak("tts:ko-KR-SunHiNeural", QStringLiteral("늦은 알림")), 0);
        erase_stored("tts_service");
    }
};

QTEST_MAIN(SpeechWorkersTest)
#include "test_speech_workers.moc"
