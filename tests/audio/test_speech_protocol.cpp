#include <QtTest>

#include "audio/speech_protocol.h"
#include "audio/speech_token.h"
#include "fake_speech_server.h"

using namespace velmora;

using velmora::testing::audio_frame;

class SpeechProtocolTest : public QObject {
    Q_OBJECT
  private slots:
    void token_matches_published_vectors() {
        const QString client = "6A5AA1D4EAFF4E9FB37E23D68491D6F4";
        QCOMPARE(speech_gec_token(1764000000, client),
                 QString("BB2B3ADE6A8DD1F3-B07567543B86F99C3539F563D8D3368C59A22CAF50BF1E35F42DA"
                         "34792F80A76"));
        QCOMPARE(speech_gec_token(1732220000, client),
                 QString("1B4C55B1D5AAEE4F-0F5DDEB6C34360C8D23A756B30427A83F6FDE841D934A701A5A"
                         "B212BD7929816"));
        // The token only changes every five minutes.
        QCOMPARE(speech_gec_token(1764000000 + 1, client), speech_gec_token(1764000000, client));
    }

    void frames() {
        const QString date = speech::js_date(1765470443000);  // 2025-12-11 16:27:23 UTC
        QCOMPARE(date, QString("Thu Dec 11 2025 16:27:23 GMT+0000 (Coordinated Universal Time)"));
        const QString config = speech::speech_config_frame(date);
        QVERIFY(config.startsWith("X-Timestamp:" + date +
                                  "\r\nContent-Type:application/json; "
                                  "charset=utf-8\r\nPath:speech.config\r\n\r\n{"));
        QVERIFY(config.endsWith("}}}}\r\n"));
        const QString ssml = speech::ssml_frame("abc", date, "ko-KR-SunHiNeural", "+20%", "hi");
        QVERIFY(
            ssml.startsWith("X-RequestId:abc\r\nContent-Type:application/ssml+xml\r\n"
                            "X-Timestamp:" +
                            date + "Z\r\nPath:ssml\r\n\r\n<speak "));
        QVERIFY(
            ssml.contains("xml:lang='en-US'><voice name='Microsoft Server Speech Text to "
                          "Speech Voice (ko-KR, SunHiNeural)'><prosody pitch='+0Hz' "
                          "rate='+20%' volume='+0%'>hi</prosody>"));
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(speech::new_id()).hasMatch());
        QVERIFY(QRegularExpression("^[0-9A-F]{32}$").match(speech::new_muid()).hasMatch());
    }

    void text_preparation() {
        QCOMPARE(speech::prepare_text(QString("a<b>&c\x01\td\n")),
                 QStringList{"a&lt;b&gt;&amp;c \td"});
        QCOMPARE(speech::prepare_text("   "), QStringList{});
        // Long text: cut at the last blank inside the limit.
        QCOMPARE(speech::prepare_text("aaaa bbbb cccc", 10), (QStringList{"aaaa bbbb", "cccc"}));
        // No blank: never inside a UTF-8 sequence (3 bytes each) ...
        const QStringList ko = speech::prepare_text(QString::fromUtf8("가나다라"), 7);
        QCOMPARE(ko, (QStringList{QString::fromUtf8("가나"), QString::fromUtf8("다라")}));
        // ... nor inside an entity.
        QCOMPARE(speech::prepare_text("abcdef&gh", 8), (QStringList{"abcdef", "&amp;gh"}));
    }

    void audio_frames_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("audio");
        const QByteArray typed = "X-RequestId:1\r\nContent-Type:audio/mpeg\r\nPath:audio\r\n";
        const QByteArray untyped = "X-RequestId:1\r\nPath:audio\r\n";
        QTest::newRow("data") << audio_frame(typed, "MP3") << int(speech::AudioFrame::Data)
                              << QByteArray("MP3");
        QTest::newRow("empty last")
            << audio_frame(untyped, "") << int(speech::AudioFrame::Skip) << QByteArray();
        QTest::newRow("short") << QByteArray("\x01") << int(speech::AudioFrame::Bad)
                               << QByteArray();
        QTest::newRow("length past end")
            << QByteArray("\x00\x50Path:audio", 12) << int(speech::AudioFrame::Bad) << QByteArray();
        QTest::newRow("other path")
            << audio_frame("Path:video\r\n", "x") << int(speech::AudioFrame::Bad) << QByteArray();
        QTest::newRow("data without type")
            << audio_frame(untyped, "x") << int(speech::AudioFrame::Bad) << QByteArray();
        QTest::newRow("type without data")
            << audio_frame(typed, "") << int(speech::AudioFrame::Bad) << QByteArray();
    }
    void audio_frames() {
        QFETCH(QByteArray, frame);
        QFETCH(int, result);
        QFETCH(QByteArray, audio);
        QByteArray out;
        QCOMPARE(int(speech::read_audio_frame(frame, out)), result);
        QCOMPARE(out, audio);
    }

    void http_dates() {
        QCOMPARE(speech::parse_http_date("Mon, 24 Nov 2025 16:00:00 GMT"),
                 std::optional<qint64>(1764000000));
        QCOMPARE(speech::parse_http_date("Mon, 24 Nov 2025 17:00:00 +0100"),
                 std::optional<qint64>(1764000000));
        QCOMPARE(speech::parse_http_date("Monday, 24-Nov-2025 16:00:00 GMT"),
                 std::optional<qint64>(1764000000));
        QVERIFY(!speech::parse_http_date("").has_value());
        QVERIFY(!speech::parse_http_date("Mon, 31 Feb 2025 16:00:00 GMT").has_value());
    }

    void text_frame_paths() {
        QCOMPARE(speech::text_frame_path("X-RequestId:1\r\nPath:turn.end\r\n\r\n{}"),
                 QString("turn.end"));
        QCOMPARE(speech::text_frame_path("garbage"), QString());
    }
};

QTEST_GUILESS_MAIN(SpeechProtocolTest)
#include "test_speech_protocol.moc"
