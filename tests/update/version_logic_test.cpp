#include "update/version_logic.h"

#include "config/config_defaults.h"
#include "config/update_state.h"

#include <QtTest>

using namespace velmora;

class VersionLogicTest : public QObject {
    Q_OBJECT
private slots:
    void parses_versions_data();
    void parses_versions();
    void compares_versions_data();
    void compares_versions();
    void recognises_version_texts_data();
    void recognises_version_texts();
    void reads_base_urls_data();
    void reads_base_urls();
    void candidates_put_the_current_server_first();
    void prompt_rule_data();
    void prompt_rule();
};

void VersionLogicTest::parses_versions_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint64>>("expected");
    QTest::newRow("plain") << "2.2.0" << QList<qint64>{2, 2, 0, 0};
    QTest::newRow("padded") << "2.2" << QList<qint64>{2, 2, 0, 0};
    QTest::newRow("cut after four") << "1.2.3.4.5" << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("trimmed") << "  2.10.1 \n" << QList<qint64>{2, 10, 1, 0};
    QTest::newRow("suffix digits") << "2.3beta" << QList<qint64>{2, 3, 0, 0};
    QTest::newRow("only the first digits of a piece") << "2.3beta2" << QList<qint64>{2, 3, 0, 0};
    QTest::newRow("release candidate") << "2.4.0-rc1" << QList<qint64>{2, 4, 0, 0};
    QTest::newRow("letters before digits") << "v2.r1c5" << QList<qint64>{2, 1, 0, 0};
    QTest::newRow("signed") << "-1.+2" << QList<qint64>{-1, 2, 0, 0};
    QTest::newRow("no digits") << "abc.x" << QList<qint64>{0, 0, 0, 0};
    QTest::newRow("empty") << "" << QList<qint64>{0, 0, 0, 0};
    QTest::newRow("huge piece saturates")
        << "99999999999999999999999999x.1" << QList<qint64>{999999999999999999, 1, 0, 0};
}

void VersionLogicTest::parses_versions() {
    QFETCH(QString, text);
    QFETCH(QList<qint64>, expected);
    const VersionNumber v = parse_version(text);
    QCOMPARE((QList<qint64>{v[0], v[1], v[2], v[3]}), expected);
}

void VersionLogicTest::compares_versions_data() {
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("local");
    QTest::addColumn<bool>("newer");
    QTest::newRow("same") << "2.2.0" << "2.2.0" << false;
    QTest::newRow("2.10 vs 2.9.9") << "2.10.0" << "2.9.9" << true;
    QTest::newRow("2.9.9 vs 2.10") << "2.9.9" << "2.10.0" << false;
    QTest::newRow("padding equal") << "2.2" << "2.2.0.0" << false;
    QTest::newRow("fourth number") << "2.2.0.1" << "2.2" << true;
    QTest::newRow("beta reads as release") << "2.3beta" << "2.3" << false;
    QTest::newRow("beta 2 is not 2.32") << "2.3beta2" << "2.4" << false;
    QTest::newRow("candidate is not the next patch") << "2.4.0-rc1" << "2.4.0" << false;
    QTest::newRow("older") << "2.1.9" << "2.2.0" << false;
}

void VersionLogicTest::compares_versions() {
    QFETCH(QString, remote);
    QFETCH(QString, local);
    QFETCH(bool, newer);
    QCOMPARE(is_newer_version(remote, local), newer);
}

void VersionLogicTest::recognises_version_texts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("version") << "2.4.0" << true;
    QTest::newRow("beta") << "2.3beta-1" << true;
    QTest::newRow("html") << "<html><body>404</body></html>" << false;
    QTest::newRow("two lines") << "2.4.0\n2.5.0" << false;
    QTest::newRow("binary") << QString::fromLatin1("\x01\x02\x7f") << false;
    QTest::newRow("long") << QString(200, QLatin1Char('1')) << false;
}

void VersionLogicTest::recognises_version_texts() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QCOMPARE(plausible_version_text(text), ok);
}

void VersionLogicTest::reads_base_urls_data() {
    const QString def = QString::fromLatin1(DEFAULT_UPDATE_BASE_URL);
    QTest::addColumn<QString>("urls_json");
    QTest::addColumn<QString>("url_json");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("comma text, second without slash")
        << R"("http://a.test/update/,http://b.test/update")" << R"("http://a.test/update/")"
        << QStringList{"http://a.test/update/", "http://b.test/update/"};
    QTest::newRow("line breaks, blanks, duplicates")
        << R"(" http://a.test/u \r\n\nhttp://b.test/u/,http://a.test/u/ ")" << R"("")"
        << QStringList{def, "http://a.test/u/", "http://b.test/u/"};
    QTest::newRow("list with empties")
        << R"(["http://a.test/u", "", "  ", 5, "http://a.test/u/"])" << R"("http://a.test/u")"
        << QStringList{"http://a.test/u/"};
    QTest::newRow("single key goes in front")
        << R"(["http://a.test/u/"])" << R"("http://c.test/u")"
        << QStringList{"http://c.test/u/", "http://a.test/u/"};
    QTest::newRow("nothing usable") << R"(null)" << R"(7)" << QStringList{def};
    // The servers a fresh install asks, HTTPS first.
    const Json d = DEFAULT_CFG();
    QTest::newRow("defaults") << qs(d["update_base_urls"].dump()) << qs(d["update_base_url"].dump())
                              << QStringList{"https://update.velmora-app.net/update/",
                                             "http://update.velmora-app.net/update/",
                                             "http://mirror.velmora-app.org/update/"};
}

void VersionLogicTest::reads_base_urls() {
    QFETCH(QString, urls_json);
    QFETCH(QString, url_json);
    QFETCH(QStringList, expected);
    // Stored as given, read by the configuration, tidied by the updater.
    Json cfg = Json::object();
    cfg["update_base_urls"] = Json::parse(ss(urls_json));
    cfg["update_base_url"] = Json::parse(ss(url_json));
    const UpdateState stored = UpdateState::from_json(cfg);
    QCOMPARE(read_base_urls(stored.base_urls, stored.base_url), expected);
}

void VersionLogicTest::candidates_put_the_current_server_first() {
    const QStringList urls{"http://a/", "http://b/", "http://c/"};
    QCOMPARE(update_candidates("http://b/", urls), (QStringList{"http://b/", "http://a/", "http://c/"}));
    QCOMPARE(update_candidates("http://a/", urls), urls);
}

void VersionLogicTest::prompt_rule_data() {
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QString>("postponed");
    QTest::addColumn<qint64>("until");
    QTest::addColumn<bool>("prompt");
    const qint64 now = 1'000'000;
    QTest::newRow("newer") << "2.4.0" << "" << "" << qint64(0) << true;
    QTest::newRow("not newer") << "2.2.0" << "" << "" << qint64(0) << false;
    QTest::newRow("empty") << "" << "" << "" << qint64(0) << false;
    QTest::newRow("skipped") << "2.4.0" << " 2.4.0 " << "" << qint64(0) << false;
    QTest::newRow("postponed") << "2.4.0" << "" << "2.4.0" << now + 1 << false;
    QTest::newRow("postponement over") << "2.4.0" << "" << "2.4.0" << now << true;
    QTest::newRow("a newer one than postponed") << "2.5.0" << "" << "2.4.0" << now + 99 << true;
}

void VersionLogicTest::prompt_rule() {
    QFETCH(QString, remote);
    QFETCH(QString, skip);
    QFETCH(QString, postponed);
    QFETCH(qint64, until);
    QFETCH(bool, prompt);
    QCOMPARE(should_prompt_automatically(remote, "2.2.0", {skip, postponed, until}, 1'000'000), prompt);
}

QTEST_GUILESS_MAIN(VersionLogicTest)
#include "version_logic_test.moc"
