#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <thread>

#include "audio/player_sound_backend.h"
#include "audio/sound_api.h"
#include "audio/sound_player.h"
#include "audio/speech_service_status.h"
#include "audio/tts_player.h"
#include "audio/tts_voices.h"
#include "config/config.h"
#include "fake_speech_server.h"
#include "sound_fixtures.h"
#include "speech_outage.h"
#include "support/temp_data_dir.h"
#include "support/stored_config.h"

using namespace velmora;
using velmora::testing::ErrorOutput;
using velmora::testing::FakeSpeechServer;
using velmora::testing::RefusingPort;
using velmora::testing::TempDataDir;

namespace {
// What the error output says when a spoken sound falls back.
const QString FAILURE_LINE = QStringLiteral("could not be made");
}  // namespace

class TtsPlayerTest : public QObject {
    Q_OBJECT
  private:
    QByteArray mp3_;

    // The default alert sound as the program ships it, in the sounds folder.
    static bool ship_default_alert_sound() {
        const QString shipped =
            QStringLiteral(VELMORA_SOURCE_DIR "/resources/sounds/") + DEFAULT_ALERT_SOUND;
        const QString target = SoundPlayer::resolve(DEFAULT_ALERT_SOUND);
        QDir().mkpath(QFileInfo(target).absolutePath());
        return QFile::copy(shipped, target);
    }

  private slots:
    // Each test starts with the voice taken as reachable.
    void cleanup() { SpeechServiceStatus::instance().note_spoken(); }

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

    // The service answers but makes no audio: the request fails like an
    // unreachable one and leaves no speech file behind.
    void failed_synthesis_leaves_no_file_and_plays_the_default_sound() {
        TempDataDir d;
        QVERIFY(ship_default_alert_sound());
        FakeSpeechServer server;
        server.mode = FakeSpeechServer::Mode::NoAudio;
        QVERIFY(server.listen());
        set_stored("tts_service", {{"url", ss(server.url())}});
        SoundSystem system;
        QSignalSpy started(SFX, &SoundPlayer::started);
        TTSPlayer engine(d.paths().TTS_CACHE_DIR);
        QCOMPARE(engine.speak("tts:ko-KR-SunHiNeural", "a", 100, "t"), 1200);
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, 15000);
        QCOMPARE(started[0].at(0).toString(), SoundPlayer::resolve(DEFAULT_ALERT_SOUND));
        QCOMPARE(server.text_frames.size(), 1);
        QCOMPARE(server.text_frames[0].size(), 2);
        QCOMPARE(QDir(d.paths().TTS_CACHE_DIR).entryList(QDir::Files).size(), 0);
        erase_stored("tts_service");
    }

    // Alerts and previews alike: every spoken value that cannot be made plays
    // the default alert sound under its own tag and volume, so a paused or
    // silenced card stops it like the words it stands for.
    void an_unreachable_voice_plays_the_default_alert_sound_instead() {
        TempDataDir d;
        QVERIFY(ship_default_alert_sound());
        RefusingPort port;
        QVERIFY(port.ok());
        set_stored("tts_service", {{"url", ss(port.url())}});
        SoundSystem system;
        QSignalSpy started(SFX, &SoundPlayer::started);
        TTSPlayer engine(d.paths().TTS_CACHE_DIR);
        ErrorOutput errors;

        const QString alert = QString::fromUtf8("버프, 10초 후 종료됩니다.");
        QCOMPARE(engine.speak("tts:ko-KR-SunHiNeural", alert, 80, "buff:1"), 3620);
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, 15000);
        QCOMPARE(started[0].at(0).toString(), SoundPlayer::resolve(DEFAULT_ALERT_SOUND));
        QCOMPARE(started[0].at(1).toDouble(), 0.8);
        QCOMPARE(started[0].at(2).toString(), QStringLiteral("buff:1"));
        QCOMPARE(SFX->_active.size(), 1);
        SFX->stop_tag("buff:1");
        QCOMPARE(SFX->_active.size(), 0);

        // Still unreachable: the next alert falls back too, and the error
        // output keeps its one line.
        QCOMPARE(engine.speak("tts:ko-KR-InJoonNeural", alert, 60, "sounddlg:7"), 3620);
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 2, 15000);
        QCOMPARE(started[1].at(0).toString(), SoundPlayer::resolve(DEFAULT_ALERT_SOUND));
        QCOMPARE(started[1].at(2).toString(), QStringLiteral("sounddlg:7"));
        QCOMPARE(errors.lines_with(FAILURE_LINE), 1);
        QCOMPARE(QDir(d.paths().TTS_CACHE_DIR).entryList(QDir::Files).size(), 0);
        erase_stored("tts_service");
    }

    // A failure streak is written once; the voice answering again ends it, and
    // the next outage is written again.
    void each_outage_is_written_once() {
        TempDataDir d;
        QVERIFY(ship_default_alert_sound());
        RefusingPort port;
        QVERIFY(port.ok());
        FakeSpeechServer server;
        server.audio = mp3_;
        QVERIFY(server.listen());
        SoundSystem system;
        QSignalSpy started(SFX, &SoundPlayer::started);
        TTSPlayer engine(d.paths().TTS_CACHE_DIR);
        ErrorOutput errors;
        const QString fallback = SoundPlayer::resolve(DEFAULT_ALERT_SOUND);

        struct Step {
            QString url;
            bool reachable;
            int lines;
        };
        const QList<Step> steps = {{port.url(), false, 1},
                                   {port.url(), false, 1},
                                   {server.url(), true, 1},
                                   {port.url(), false, 2}};
        for (const Step& step : steps) {
            set_stored("tts_service", {{"url", ss(step.url)}});
            const int before = int(started.size());
            QVERIFY(engine.speak("tts:ko-KR-SunHiNeural", "hi", 100, "t") > 0);
            QTRY_COMPARE_WITH_TIMEOUT(int(started.size()), before + 1, 15000);
            QCOMPARE(started.last().at(0).toString() != fallback, step.reachable);
            QCOMPARE(SpeechServiceStatus::instance().reachable(), step.reachable);
            QCOMPARE(errors.lines_with(FAILURE_LINE), step.lines);
        }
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
