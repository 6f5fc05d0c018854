#include "local_http_server.h"
#include "update_test_ui.h"
#include "zip_builder.h"

#include "config/config.h"
#include "support/fake_clock.h"
#include "support/stored_config.h"
#include "support/temp_data_dir.h"
#include "update/auto_updater.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <memory>

using namespace velmora;
using namespace velmora::testing;

namespace {
// A check against these servers (CFG points at them), answered by a recording UI.
struct Check {
    std::shared_ptr<RecordingUpdateUi> ui = std::make_shared<RecordingUpdateUi>();
    std::unique_ptr<AutoUpdater> updater;

    explicit Check(const QStringList& servers, int text_timeout_ms = 5000) {
        Json urls = Json::array();
        for (const QString& s : servers) urls.push_back(ss(s));
        set_stored("update_base_urls", urls);
        set_stored("update_base_url", ss(servers.value(0)));
        updater = std::make_unique<AutoUpdater>(QCoreApplication::instance());
        updater->set_ui(ui);
        updater->set_public_key(TestKeys().public_key);
        updater->set_time_outs(text_timeout_ms, 30000);
    }
    void run(bool force) {
        QSignalSpy done(updater.get(), &AutoUpdater::finished);
        updater->check_and_run(nullptr, force);
        QVERIFY(done.wait(20000));
    }
    QStringList box_texts() const {
        QStringList out;
        for (const auto& b : ui->boxes) out << b.kind + ":" + b.title + ":" + b.text;
        return out;
    }
};
}  // namespace

class AutoUpdaterTest : public QObject {
    Q_OBJECT
private slots:
    void same_version_is_already_latest();
    void newest_server_wins_and_serves_the_notes();
    void comma_separated_servers_are_all_asked();
    void later_silences_the_automatic_check_for_three_days();
    void failed_check_names_its_cause_data();
    void failed_check_names_its_cause();
    void several_servers_show_the_last_reason();
    void automatic_check_never_shows_a_box();
    void silent_server_costs_its_time_out_while_timers_tick();
    void redirect_loop_is_a_failure();
    void only_one_check_at_a_time();
    void one_check_for_the_whole_process();
};

void AutoUpdaterTest::same_version_is_already_latest() {
    TempDataDir dir(true);
    LocalHttpServer server;
    server.answer("/update/version.txt", "2.2.0\n");
    Check c({server.base_url()});
    c.run(true);
    QCOMPARE(c.box_texts(), QStringList{"information:업데이트:이미 최신 버전입니다."});
    QVERIFY(c.ui->prompts.isEmpty());
    QCOMPARE(server.user_agents.value(0), QByteArray("VelmoraUpdater/1.0"));
    c.ui->boxes.clear();
    c.run(false);  // the automatic check stays silent
    QVERIFY(c.ui->boxes.isEmpty());
}

void AutoUpdaterTest::newest_server_wins_and_serves_the_notes() {
    TempDataDir dir(true);
    LocalHttpServer a, b;
    a.answer("/update/version.txt", "2.3.0");
    a.answer("/update/changelog.txt", "notes of a");
    b.answer("/update/version.txt", "2.4.0");
    b.answer("/update/changelog.txt", "  notes of b\n- fixes  ");
    Check c({a.base_url(), b.base_url()});
    c.run(false);
    QCOMPARE(c.ui->prompts.size(), 1);
    QCOMPARE(c.ui->prompts[0].version, QStringLiteral("2.4.0"));
    QCOMPARE(c.ui->prompts[0].changelog, QStringLiteral("notes of b\n- fixes"));
    QVERIFY(c.ui->prompts[0].show_later);
    QCOMPARE(c.updater->base_url(), b.base_url());
    QVERIFY(!a.requests.contains("/update/changelog.txt"));
    // Equal versions keep the earlier server.
    a.answer("/update/version.txt", "2.4.0");
    Check again({a.base_url(), b.base_url()});
    again.run(false);
    QCOMPARE(again.updater->base_url(), a.base_url());
    QCOMPARE(again.ui->prompts.value(0).changelog, QStringLiteral("notes of a"));
}

void AutoUpdaterTest::comma_separated_servers_are_all_asked() {
    TempDataDir dir(true);
    LocalHttpServer a, b;
    a.answer("/update/version.txt", "2.2.0");
    b.answer("/update/version.txt", "2.5.0");
    QString second = b.base_url();
    second.chop(1);  // without the final "/"
    set_stored("update_base_urls", ss(a.base_url() + "," + second));
    set_stored("update_base_url", ss(a.base_url()));
    AutoUpdater updater(QCoreApplication::instance());
    QCOMPARE(updater.base_urls(), (QStringList{a.base_url(), b.base_url()}));
    auto ui = std::make_shared<RecordingUpdateUi>();
    updater.set_ui(ui);
    updater.set_public_key(TestKeys().public_key);  // a copy that can update itself prompts
    QSignalSpy done(&updater, &AutoUpdater::finished);
    updater.check_and_run(nullptr, true);
    QVERIFY(done.wait(20000));
    QCOMPARE(ui->prompts.value(0).version, QStringLiteral("2.5.0"));
    QCOMPARE(b.requests.value(0), QStringLiteral("/update/version.txt"));
}

void AutoUpdaterTest::later_silences_the_automatic_check_for_three_days() {
    TempDataDir dir(true);
    FakeClock clock;
    LocalHttpServer server;
    server.answer("/update/version.txt", "2.4.0");
    Check c({server.base_url()});
    c.ui->choice = "later";
    c.run(false);
    QCOMPARE(c.ui->prompts.size(), 1);
    QCOMPARE(CFG["update_postpone_version"].get<std::string>(), std::string("2.4.0"));
    const qint64 until = clock.wall() / 1000 + 259200;
    QCOMPARE(CFG["update_postpone_until"].get<qint64>(), until);
    // Saved to the file, not only in memory.
    QVERIFY(dir.read_file(dir.paths().CFG_PATH).contains("\"update_postpone_version\": \"2.4.0\""));

    clock.advance(259200 * 1000 - 1000);
    c.run(false);
    QCOMPARE(c.ui->prompts.size(), 1);  // still silent
    c.run(true);                         // the button still offers it, with "닫기"
    QCOMPARE(c.ui->prompts.size(), 2);
    QVERIFY(!c.ui->prompts[1].show_later);

    server.answer("/update/version.txt", "2.5.0");  // a newer one is offered at once
    c.run(false);
    QCOMPARE(c.ui->prompts.size(), 3);
    QCOMPARE(c.ui->prompts[2].version, QStringLiteral("2.5.0"));

    server.answer("/update/version.txt", "2.4.0");
    clock.advance(1000);  // three days are over
    c.run(false);
    QCOMPARE(c.ui->prompts.size(), 4);
    QVERIFY(c.ui->boxes.isEmpty());
}

namespace {
// A port on this machine where nothing listens.
QString refusing_base_url() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/update/").arg(port);
}

// Sets up `server` to fail its version.txt one way; returns the base address to ask.
QString failing_server(LocalHttpServer& server, const QString& fault) {
    const QString path = QStringLiteral("/update/version.txt");
    if (fault == "empty") server.answer(path, "  \n");
    if (fault == "huge") server.answer(path, QByteArray(64 * 1024, '1'));
    if (fault == "binary") server.answer(path, QByteArray("\x00\x01\x02\xff\xfe", 5));
    if (fault == "html") server.answer(path, "<html><body>Not here</body></html>");
    if (fault == "not found") server.answer(path, "2.9.0", 404);
    if (fault == "server error") server.answer(path, "2.9.0", 500);
    if (fault == "silent") server.silent(path);
    if (fault == "hangs up") server.truncate(path, "2.9.0-with-a-longer-tail");
    if (fault == "redirect loop") {
        server.redirect(path, server.base_url() + "loop.txt");
        server.redirect("/update/loop.txt", server.base_url() + "version.txt");
    }
    return fault == "refused" ? refusing_base_url() : server.base_url();
}
}  // namespace

// The button names why the check failed, under the failure message.
void AutoUpdaterTest::failed_check_names_its_cause_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    const QString failed = "warning:업데이트:업데이트 확인에 실패했습니다.\n";
    QTest::newRow("empty") << "empty" << "warning:업데이트:업데이트 정보를 읽지 못했습니다.";
    QTest::newRow("huge") << "huge" << failed + "서버 응답이 너무 큽니다.";
    QTest::newRow("binary") << "binary" << failed + "버전 정보가 올바르지 않습니다.";
    QTest::newRow("html") << "html" << failed + "버전 정보가 올바르지 않습니다.";
    QTest::newRow("not found") << "not found" << failed + "서버 응답 오류 (HTTP 404)";
    QTest::newRow("server error") << "server error" << failed + "서버 응답 오류 (HTTP 500)";
    QTest::newRow("no answer") << "silent" << failed + "서버가 응답하지 않습니다.";
    QTest::newRow("connection refused") << "refused" << failed + "서버가 연결을 거부했습니다.";
    QTest::newRow("hangs up mid-answer") << "hangs up" << failed + "서버가 연결을 끊었습니다.";
    QTest::newRow("redirect loop") << "redirect loop" << failed + "서버가 잘못된 곳으로 넘겨주었습니다.";
}

void AutoUpdaterTest::failed_check_names_its_cause() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    TempDataDir dir(true);
    LocalHttpServer server;
    // Only the silent server waits out its time-out; the rest answer at once.
    Check c({failing_server(server, fault)}, fault == "silent" ? 1000 : 5000);
    c.run(true);
    QCOMPARE(c.box_texts(), QStringList{message});
    QVERIFY(c.ui->prompts.isEmpty());
}

// Every server is asked; when none gives a version, the last one's reason is shown.
void AutoUpdaterTest::several_servers_show_the_last_reason() {
    TempDataDir dir(true);
    LocalHttpServer missing;
    const QString not_found = failing_server(missing, "not found");
    const QString failed = "warning:업데이트:업데이트 확인에 실패했습니다.\n";
    Check a({not_found, refusing_base_url()});
    a.run(true);
    QCOMPARE(a.box_texts(), QStringList{failed + "서버가 연결을 거부했습니다."});
    Check b({refusing_base_url(), not_found});
    b.run(true);
    QCOMPARE(b.box_texts(), QStringList{failed + "서버 응답 오류 (HTTP 404)"});
}

void AutoUpdaterTest::automatic_check_never_shows_a_box() {
    TempDataDir dir(true);
    LocalHttpServer server;
    server.answer("/update/version.txt", "<html>", 500);
    Check c({server.base_url(), "http://127.0.0.1:1/update/"});
    c.run(false);
    QVERIFY(c.ui->boxes.isEmpty());
    QVERIFY(c.ui->prompts.isEmpty());
}

void AutoUpdaterTest::silent_server_costs_its_time_out_while_timers_tick() {
    TempDataDir dir(true);
    LocalHttpServer silent, good;
    silent.silent("/update/version.txt");
    good.answer("/update/version.txt", "2.4.0");
    Check c({silent.base_url(), good.base_url()}, 1500);
    int ticks = 0;
    QTimer view_timer;  // stands for the view window's timers
    QObject::connect(&view_timer, &QTimer::timeout, [&] { ++ticks; });
    view_timer.start(50);
    QElapsedTimer elapsed;
    elapsed.start();
    c.run(false);
    QVERIFY(elapsed.elapsed() >= 1400);
    QCOMPARE(c.ui->prompts.value(0).version, QStringLiteral("2.4.0"));
    QCOMPARE(c.updater->base_url(), good.base_url());
    // The event loop kept running while the silent server was waited for.
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
}

void AutoUpdaterTest::redirect_loop_is_a_failure() {
    TempDataDir dir(true);
    LocalHttpServer server;
    server.redirect("/update/version.txt", server.base_url() + "loop.txt");
    server.redirect("/update/loop.txt", server.base_url() + "version.txt");
    Check c({server.base_url()});
    c.run(true);
    QCOMPARE(c.box_texts(),
             QStringList{"warning:업데이트:업데이트 확인에 실패했습니다.\n서버가 잘못된 곳으로 넘겨주었습니다."});
}

void AutoUpdaterTest::only_one_check_at_a_time() {
    TempDataDir dir(true);
    LocalHttpServer server;
    server.answer("/update/version.txt", "2.2.0");
    Check c({server.base_url()});
    QSignalSpy done(c.updater.get(), &AutoUpdater::finished);
    c.updater->check_and_run(nullptr, true);
    c.updater->check_and_run(nullptr, true);
    QVERIFY(done.wait(20000));
    QTest::qWait(200);
    QCOMPARE(done.size(), 1);
    QCOMPARE(c.ui->boxes.size(), 1);
}

// Each press of the button makes a new updater; while one works, the others
// end at once without a request, a prompt or a box.
void AutoUpdaterTest::one_check_for_the_whole_process() {
    TempDataDir dir(true);
    LocalHttpServer server;
    server.answer("/update/version.txt", "2.4.0");
    server.silent("/update/changelog.txt");
    Check first({server.base_url()}, 1000);
    first.ui->choice = QStringLiteral("cancel");
    QSignalSpy first_done(first.updater.get(), &AutoUpdater::finished);
    first.updater->check_and_run(nullptr, true);
    QTRY_VERIFY_WITH_TIMEOUT(server.requests.contains("/update/changelog.txt"), 10000);

    Check second({server.base_url()});
    QSignalSpy second_done(second.updater.get(), &AutoUpdater::finished);
    second.updater->check_and_run(nullptr, true);
    QVERIFY(second_done.wait(5000));
    QCOMPARE(server.requests.count("/update/version.txt"), 1);
    QVERIFY(second.ui->boxes.isEmpty() && second.ui->prompts.isEmpty());

    QVERIFY(first_done.wait(20000));
    QCOMPARE(first.ui->prompts.size(), 1);
    // Once the first has ended, a new check runs.
    Check third({server.base_url()});
    third.run(true);
    QCOMPARE(server.requests.count("/update/version.txt"), 2);
    QCOMPARE(third.ui->prompts.size(), 1);
}

QTEST_MAIN(AutoUpdaterTest)
#include "auto_updater_test.moc"
