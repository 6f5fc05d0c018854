/*
 * Runs the online speech client against the local fake and checks the request and frames it sends,
 * the file it writes, its single retry after a refusal, and that a failure leaves no file behind.
 * Tests that depend on the token or the timestamp fix the time with a fake clock before the client
 * starts. run() then blocks a worker thread in the client while the test thread pumps the fake's
 * events. The clock correction learnt from a refusal outlives a client, so it is reset before each
 * test.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>
#include <atomic>
#include <thread>

#include "base/clock.h"
#include "audio/online_speech_client.h"
#include "audio/speech_token.h"
#include "config/config.h"
#include "fake_speech_server.h"
#include "sound_fixtures.h"
#include "support/fake_clock.h"

using namespace velmora;
using velmora::testing::FakeSpeechServer;

namespace {
// This time, the token below and the date texts in the tests belong together: it is 24 Nov 2025
// 16:00:00 UTC. Change one and the others must follow.
constexpr qint64 NOW_S = 1764000000;  // a published token vector
const char* TOKEN_AT_NOW =
    "BB2B3ADE6A8DD1F3-B07567543B86F99C3539F563D8D3368C59A22CAF50BF1E35F42DA34792F80A76";
}  // namespace

class OnlineSpeechClientTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir tmp_;
    // Read once in initTestCase() and streamed by the fake, so the written file can be compared
    // byte for byte.
    QByteArray mp3_;

    // The server must be listening already, because its URL carries the port the system chose.
    SpeechServiceSettings settings_for(const FakeSpeechServer& server) {
        Json cfg = Json::object();
        cfg["tts_service"] = {{"url", ss(server.url())}};
        SpeechServiceSettings s = SpeechServiceSettings::from_cfg(cfg);
        // Keeps the silent modes quick; the defaults are 10 and 30 seconds.
        s.connect_timeout_ms = 300;
        s.total_timeout_ms = 600;
        return s;
    }

    // Runs the blocking client on a worker thread, as the speech engine does,
    // while this thread serves the fake.
    bool run(const SpeechServiceSettings& s, const QString& text, const QString& out) {
        // -1 means still running. The client's bool becomes 0 or 1, so the loop below ends on
        // failure as well as on success.
        std::atomic<int> result{-1};
        std::thread worker([&] {
            result = OnlineSpeechClient(s).synthesize(text, "ko-KR-SunHiNeural", "+20%", out);
        });
        while (result.load() < 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The worker uses this function's locals by reference, so it has to finish before they go.
        worker.join();
        return result.load() == 1;
    }

    // Counting every file in the folder also catches a partial file under another name, so the
    // caller must use a fresh folder. A failed check marks the test as failed but returns only
    // from this helper, not from the caller.
    void expect_nothing_written(const QString& out) {
        QVERIFY(!QFile::exists(out));
        QCOMPARE(QDir(QFileInfo(out).absolutePath()).entryList(QDir::Files).size(), 0);
    }

  private slots:
    void initTestCase() {
        const QString path = tmp_.filePath("voice.mp3");
        QVERIFY(velmora::testing::make_tone(path, 0.5));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        mp3_ = f.readAll();
        QFile::remove(path);
    }
    void init() { reset_speech_clock_skew(); }

    void speaks_into_a_file() {
        velmora::testing::FakeClock clock(0, NOW_S * 1000);
        FakeSpeechServer server;
        server.audio = mp3_;
        QVERIFY(server.listen());
        QTemporaryDir out_dir;
        const QString out = out_dir.filePath("tts_1.mp3");
        // The text holds &, < and > on purpose; the last check of this test expects them escaped
        // inside the markup.
        QVERIFY(run(settings_for(server), QString::fromUtf8("버프 & <10>초"), out));
        QCOMPARE(QFile(out).size(), mp3_.size());
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), mp3_);
        // A temporary file left beside the result would make this 2.
        QCOMPARE(QDir(out_dir.path()).entryList(QDir::Files).size(), 1);

        QCOMPARE(server.requests.size(), 1);
        const auto& r = server.requests[0];
        const QUrlQuery q(r.url);
        QCOMPARE(r.url.path(), QString("/speech/v1"));
        QCOMPARE(q.queryItems().value(0).first, QString("TrustedClientToken"));
        QCOMPARE(q.queryItemValue("TrustedClientToken"),
                 QString("6A5AA1D4EAFF4E9FB37E23D68491D6F4"));
        // Only the form is checked here: 32 hex digits, lower case in this field and upper case in
        // the cookie.
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$")
                    .match(q.queryItemValue("ConnectionId"))
                    .hasMatch());
        QCOMPARE(q.queryItemValue("Sec-MS-GEC"), QString(TOKEN_AT_NOW));
        QCOMPARE(q.queryItemValue("Sec-MS-GEC-Version"), QString("2-143.0.3650.75"));
        QVERIFY(r.headers.value("user-agent").contains("Edg/143.0.0.0"));
        QCOMPARE(r.headers.value("origin"),
                 QByteArray("chrome-extension://jdiccldimpdaibmpdkjnbmckianbfold"));
        QCOMPARE(r.headers.value("pragma"), QByteArray("no-cache"));
        QCOMPARE(r.headers.value("cache-control"), QByteArray("no-cache"));
        QCOMPARE(r.headers.value("accept-language"), QByteArray("en-US,en;q=0.9"));
        QVERIFY(QRegularExpression("^muid=[0-9A-F]{32};$")
                    .match(QString::fromLatin1(r.headers.value("cookie")))
                    .hasMatch());

        QCOMPARE(server.text_frames.size(), 1);
        const QStringList frames = server.text_frames[0];
        QCOMPARE(frames.size(), 2);
        // The stamp must show the fake clock's time in UTC, whatever the time zone of the machine.
        QVERIFY(
            frames[0].startsWith("X-Timestamp:Mon Nov 24 2025 16:00:00 GMT+0000 "
                                 "(Coordinated Universal Time)\r\n"));
        QVERIFY(frames[0].contains("Path:speech.config\r\n\r\n"));
        QVERIFY(frames[1].contains("Path:ssml\r\n\r\n"));
        QVERIFY(frames[1].contains("(ko-KR, SunHiNeural)"));
        QVERIFY(frames[1].contains("rate='+20%'"));
        QVERIFY(frames[1].contains(QString::fromUtf8("버프 &amp; &lt;10&gt;초</prosody>")));
    }

    void forbidden_once_learns_the_service_clock() {
        velmora::testing::FakeClock clock(0, (NOW_S - 3600) * 1000);  // our clock is an hour slow
        FakeSpeechServer server;
        server.audio = mp3_;
        // The first upgrade gets a 403 whose Date is 3600 s ahead of the local clock. The client
        // must store that difference and try again with the corrected time.
        server.refuse_first = 1;
        server.date_header = "Mon, 24 Nov 2025 16:00:00 GMT";  // NOW_S
        QVERIFY(server.listen());
        QTemporaryDir out_dir;
        const QString out = out_dir.filePath("a.mp3");
        QVERIFY(run(settings_for(server), "hello", out));
        QVERIFY(QFile::exists(out));
        QCOMPARE(server.upgrades(), 2);
        QCOMPARE(speech_clock_skew_s(), qint64(3600));
        QUrlQuery retry;
        // Keeps the last upgrade, which is the retry. Its token must be the one for NOW_S although
        // the local clock still reads an hour less.
        for (const auto& r : server.requests)
            if (r.upgrade) retry = QUrlQuery(r.url);
        QCOMPARE(retry.queryItemValue("Sec-MS-GEC"), QString(TOKEN_AT_NOW));
    }

    void failures_write_nothing_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("refuse");
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<int>("upgrades");
        using M = FakeSpeechServer::Mode;
        // Five refusals outlast the client's attempts, so the count shows where it gives up: after
        // 2 with a Date to correct its clock by, and after 1 without.
        QTest::newRow("forbidden twice")
            << int(M::Speak) << 5 << QByteArray("Mon, 24 Nov 2025 16:00:00 GMT") << 2;
        QTest::newRow("forbidden without date") << int(M::Speak) << 5 << QByteArray() << 1;
        QTest::newRow("garbage frame") << int(M::GarbageFrame) << 0 << QByteArray() << 1;
        QTest::newRow("turn.end without audio") << int(M::NoAudio) << 0 << QByteArray() << 1;
        // Still one upgrade, because the fake records the request before it goes quiet.
        QTest::newRow("never answers") << int(M::Silent) << 0 << QByteArray() << 1;
        QTest::newRow("silent after open") << int(M::SilentAfterOpen) << 0 << QByteArray() << 1;
    }
    void failures_write_nothing() {
        QFETCH(int, mode);
        QFETCH(int, refuse);
        QFETCH(QByteArray, date);
        QFETCH(int, upgrades);
        velmora::testing::FakeClock clock(0, NOW_S * 1000);
        FakeSpeechServer server;
        server.audio = mp3_;
        server.mode = FakeSpeechServer::Mode(mode);
        server.refuse_first = refuse;
        server.date_header = date;
        QVERIFY(server.listen());
        QTemporaryDir out_dir;
        const QString out = out_dir.filePath("b.mp3");
        QElapsedTimer t;
        t.start();
        QVERIFY(!run(settings_for(server), "hello", out));
        // Far above the 600 ms total limit, to leave room for a slow machine.
        QVERIFY2(t.elapsed() < 3000, "time-outs must end the request");
        expect_nothing_written(out);
        QCOMPARE(server.upgrades(), upgrades);
    }

    void unreachable_service_fails_quietly() {
        // Listening and closing again yields a port that was free a moment ago, so the connection
        // has nothing to reach.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        SpeechServiceSettings s;
        s.url = QString("ws://127.0.0.1:%1/x").arg(port);
        s.connect_timeout_ms = 300;
        QTemporaryDir out_dir;
        const QString out = out_dir.filePath("c.mp3");
        QVERIFY(!run(s, "hello", out));
        expect_nothing_written(out);
        // Text of nothing but spaces is a failure too. There is no fake to serve here, so the call
        // can block this thread.
        QVERIFY(!OnlineSpeechClient(s).synthesize("   ", "ko-KR-SunHiNeural", "+20%", out));
    }

    void settings_defaults_and_overrides() {
        const SpeechServiceSettings d = SpeechServiceSettings::from_cfg(Json::object());
        QVERIFY(d.url.startsWith("wss://speech.platform.bing.com/"));
        QCOMPARE(d.connect_timeout_ms, 10000);
        QCOMPARE(d.total_timeout_ms, 30000);
        // The number stands where text is expected: the good field must be taken and the bad one
        // skipped, without dropping the whole block.
        Json cfg = {{"tts_service", {{"sec_ms_gec_version", "2-150.0.0.0"}, {"user_agent", 5}}}};
        const SpeechServiceSettings o = SpeechServiceSettings::from_cfg(cfg);
        QCOMPARE(o.gec_version, QString("2-150.0.0.0"));
        QCOMPARE(o.user_agent, d.user_agent);  // a malformed field keeps its default
    }
};

QTEST_GUILESS_MAIN(OnlineSpeechClientTest)
#include "test_online_speech_client.moc"
