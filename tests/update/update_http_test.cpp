#include "local_http_server.h"

#include "update/tls_preload.h"
#include "update/update_http.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

class UpdateHttpTest : public QObject {
    Q_OBJECT
private slots:
    // A context gone before the store is loaded is never called back. The end
    // of the load can be waited for without an event loop, as the program does
    // when it ends.
    void a_context_gone_before_the_load_is_not_called() {
        if (TlsPreload::is_ready()) QSKIP("the store was loaded before this test");
        QVERIFY(TlsPreload::wait_until_idle(0));  // no load under way yet
        bool called = false;
        {
            QObject context;
            TlsPreload::when_ready(&context, [&] { called = true; });
        }
        bool later = false;
        QObject survivor;
        TlsPreload::when_ready(&survivor, [&] { later = true; });
        QVERIFY(TlsPreload::wait_until_idle(60000));
        QVERIFY(TlsPreload::is_ready());
        QTRY_VERIFY(later);
        QVERIFY(!called);
    }

    // The first request of a run waits for the certificate store off the UI
    // thread; an abort in that wait must still answer, once, with its reason.
    void abort_right_after_the_start_answers_once_with_its_reason_data() {
        QTest::addColumn<bool>("download");
        QTest::newRow("text") << false;
        QTest::newRow("download") << true;
    }
    void abort_right_after_the_start_answers_once_with_its_reason() {
        QFETCH(bool, download);
        LocalHttpServer server;
        server.answer("/update/version.txt", "2.3.0");
        QTemporaryDir dir;
        UpdateHttp http;
        int answers = 0;
        FetchResult result;
        auto done = [&](const FetchResult& r) {
            ++answers;
            result = r;
        };
        const QString url = server.base_url() + "version.txt";
        if (download)
            http.download(url, dir.filePath("v.txt"), 5000, 1000, 5000, {}, done);
        else
            http.fetch(url, 5000, 1000, done);
        QVERIFY(http.busy());
        http.abort(QStringLiteral("취소"));
        QTRY_COMPARE(answers, 1);
        QVERIFY(!result.ok);
        QCOMPARE(result.error, QStringLiteral("취소"));
        QTest::qWait(100);
        QCOMPARE(answers, 1);
        QVERIFY(!http.busy());
    }

    void requests_after_the_wait_reach_the_server() {
        LocalHttpServer server;
        server.answer("/update/version.txt", "2.3.0");
        UpdateHttp http;
        FetchResult result;
        bool answered = false;
        http.fetch(server.base_url() + "version.txt", 5000, 1000, [&](const FetchResult& r) {
            result = r;
            answered = true;
        });
        QTRY_VERIFY(answered);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.body, QByteArray("2.3.0"));
        QVERIFY(TlsPreload::is_ready());
    }

};

QTEST_MAIN(UpdateHttpTest)
#include "update_http_test.moc"
