#include "local_http_server.h"
#include "zip_builder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <unistd.h>

using namespace velmora::testing;

namespace {
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void write(const QString& path, const QByteArray& data, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(data);
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
}
QString tests_dir() { return QCoreApplication::applicationDirPath(); }
QString bin_dir() {
    return qEnvironmentVariable("VELMORA_BIN_DIR", tests_dir() + QStringLiteral("/../bin"));
}

// A packaged copy of the old program in a temporary folder, its own temporary
// folder, the test's key pair and a marker file both builds write to.
struct Package {
    QTemporaryDir root;
    TestKeys keys;
    QString dir = root.filePath("Velmora");
    QString tmp = root.filePath("tmp");
    QString marker = root.filePath("marker.txt");
    QByteArray old_program = read(tests_dir() + "/velmora_e2e_old");
    QByteArray new_program = read(tests_dir() + "/velmora_e2e_new");
    // The test build of the updater: it trusts the test key and can pause.
    QByteArray updater = read(tests_dir() + "/updater_test");
    QProcess program;

    explicit Package(const QString& server) {
        write(dir + "/velmora", old_program, true);
        write(dir + "/updater", updater, true);
        write(dir + "/resources/edition.txt", "old");
        write(dir + "/resources/shared.txt", "old shared");
        use_servers({server});
        QDir().mkpath(tmp);
    }
    void use_servers(const QStringList& servers, const QString& data_dir = {}) {
        const QByteArray list = "\"" + servers.join("\", \"").toUtf8() + "\"";
        write((data_dir.isEmpty() ? dir + "/data" : data_dir) + "/config.json",
              "{\"update_base_url\": \"" + servers[0].toUtf8() + "\", \"update_base_urls\": [" + list + "]}");
    }
    ~Package() {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        // Builds the updater started are nobody's children: end every one.
        for (const QByteArray& line : read(marker).split('\n'))
            if (line.startsWith("started ")) {
                const int pid = line.mid(line.lastIndexOf(' ') + 1).toInt();
                if (pid > 0) ::kill(pid, SIGKILL);
            }
    }
    QByteArray new_archive(const QByteArray& program = {}) const {
        return build_zip({{ZipEntry::Dir, "Velmora/"},
                          {ZipEntry::File, "Velmora/velmora", program.isEmpty() ? new_program : program, {}, true},
                          {ZipEntry::File, "Velmora/updater", updater, {}, true},
                          {ZipEntry::File, "Velmora/resources/edition.txt", "new"},
                          {ZipEntry::File, "Velmora/resources/shared.txt", "new shared"},
                          {ZipEntry::File, "Velmora/resources/added.txt", "added"}});
    }
    QProcessEnvironment env() const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("VELMORA_PLATFORM", "null");
        e.insert("TMPDIR", tmp);
        e.insert("VELMORA_E2E_MARKER", marker);
        e.insert("VELMORA_E2E_KEY", QString::fromLatin1(keys.public_key.toHex()));
        // How long the test updater waits for the new version's healthy start.
        e.insert("VELMORA_UPDATER_HEALTH_MS", "20000");
        return e;
    }
    void start() { start(env()); }
    void start(const QProcessEnvironment& environment) {
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.setStandardOutputFile(QProcess::nullDevice());
        program.start(dir + "/velmora", {});
    }
    void offer(LocalHttpServer& server, const QByteArray& zip, const SignedRelease& release) {
        server.answer(archive_route(), zip);
        server.answer(manifest_route(), release.manifest);
        server.answer(manifest_route() + ".sig", release.signature);
    }
    // What the program leaves for the updater: the unpacked new version, the
    // archive and its signed manifest. Returns the unpacked program folder.
    QString stage(const ReleaseFacts& facts = {}) {
        const QString staged = tmp + "/velmora_update_e2e";
        const QString extracted = staged + "/extracted/Velmora";
        write(extracted + "/velmora", new_program, true);
        write(extracted + "/updater", updater, true);
        write(extracted + "/resources/edition.txt", "new");
        write(extracted + "/resources/shared.txt", "new shared");
        write(extracted + "/resources/added.txt", "added");
        const QByteArray zip = new_archive();
        const SignedRelease release = sign_release(keys, zip, facts);
        write(staged + "/update.zip", zip);
        write(staged + "/release.manifest", release.manifest);
        write(staged + "/release.manifest.sig", release.signature);
        return extracted;
    }
    QString notes() const { return QString::fromUtf8(read(marker)); }
    QStringList temp_leftovers() const {
        return QDir(tmp).entryList({"velmora_update_*"}, QDir::AllEntries | QDir::Hidden);
    }
};
}  // namespace

class UpdateEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void update_now_replaces_and_restarts_the_program_data();
    void update_now_replaces_and_restarts_the_program();
    void refused_release_leaves_the_old_version_data();
    void refused_release_leaves_the_old_version();
    void updater_checks_the_release_again();
    void staged_files_changed_after_the_check_are_refused_data();
    void staged_files_changed_after_the_check_are_refused();
    void killed_updater_leaves_a_working_program();
    void new_version_that_does_not_start_is_rolled_back();
    void undo_step_that_fails_keeps_the_state_and_is_retried();
    void copy_that_cannot_update_itself_downloads_nothing_data();
    void copy_that_cannot_update_itself_downloads_nothing();
};

void UpdateEndToEndTest::update_now_replaces_and_restarts_the_program_data() {
    QTest::addColumn<bool>("bad_server_first");
    QTest::newRow("one server") << false;
    QTest::newRow("a bad signature on the first server, a good pair on the second") << true;
}

void UpdateEndToEndTest::update_now_replaces_and_restarts_the_program() {
    QFETCH(bool, bad_server_first);
    LocalHttpServer server;
    LocalHttpServer bad;
    Package pkg(server.base_url());
    QVERIFY(!pkg.new_program.isEmpty() && !pkg.updater.isEmpty());
    const QByteArray zip = pkg.new_archive();
    server.answer("/update/version.txt", "2.4.0");
    server.answer("/update/changelog.txt", "- 새 기능");
    pkg.offer(server, zip, sign_release(pkg.keys, zip));
    if (bad_server_first) {
        bad.answer("/update/version.txt", "2.4.0");
        pkg.offer(bad, zip, sign_release(TestKeys(), zip));
        pkg.use_servers({bad.base_url(), server.base_url()});
    }
    pkg.start();
    QVERIFY(pkg.program.waitForStarted(10000));
    // The old program asks, downloads, verifies, hands over and quits.
    QTRY_VERIFY_WITH_TIMEOUT(pkg.program.state() == QProcess::NotRunning, 90000);
    QCOMPARE(pkg.program.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(pkg.notes().contains("title new Velmora  v"), 60000);
    const QString notes = pkg.notes();
    QVERIFY2(notes.contains("started old"), qPrintable(notes));
    QVERIFY2(notes.contains("pressed 지금 업데이트"), qPrintable(notes));
    QVERIFY2(notes.contains("box 새 버전 2.4.0 다운로드 완료"), qPrintable(notes));
    QVERIFY(notes.indexOf("started old") < notes.indexOf("started new"));
    QCOMPARE(read(pkg.dir + "/velmora"), pkg.new_program);
    QVERIFY(QFileInfo(pkg.dir + "/velmora").isExecutable());
    QCOMPARE(read(pkg.dir + "/resources/edition.txt"), QByteArray("new"));
    QCOMPARE(read(pkg.dir + "/resources/added.txt"), QByteArray("added"));
    QVERIFY(QFileInfo::exists(pkg.dir + "/data/config.json"));  // the player's data stays
    QTRY_COMPARE_WITH_TIMEOUT(pkg.temp_leftovers(), QStringList(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(QDir(pkg.dir + "/.velmora_staging").entryList({"velmora_update_*"}, QDir::Dirs),
                              QStringList(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(pkg.dir + "/.velmora_update"), 20000);
    if (bad_server_first) {
        QVERIFY(bad.requests.contains(manifest_route() + ".sig"));
        QVERIFY(!bad.requests.contains(archive_route()));  // refused before its archive
    }
}

// Releases a server may offer that the old program must refuse before
// anything from them is unpacked or started.
void UpdateEndToEndTest::refused_release_leaves_the_old_version_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("older release replayed under a newer version.txt")
        << "replay" << "안내된 버전(2.4.0)과 다릅니다";
    QTest::newRow("manifest for another platform") << "platform" << "다른 운영체제용";
    QTest::newRow("expired manifest") << "expired" << "유효 기간이 지났습니다";
    QTest::newRow("archive not the one signed") << "hash" << "서명된 정보와 다릅니다";
    QTest::newRow("signed by another key") << "key" << "서명이 올바르지 않습니다";
    QTest::newRow("newest version.txt whose server has no release yet")
        << "no release" << "업데이트 정보를 받지 못했습니다";
    QTest::newRow("archive redirected to another host") << "redirect" << "잘못된 곳으로";
}

void UpdateEndToEndTest::refused_release_leaves_the_old_version() {
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    LocalHttpServer server;
    Package pkg(server.base_url());
    QByteArray zip = pkg.new_archive();
    ReleaseFacts facts;
    if (fault == "replay") facts.version = "2.3.0";
    if (fault == "platform") facts.platform = "windows-x64-arm";
    if (fault == "expired") facts.expires_in_s = -3600;
    const SignedRelease release = sign_release(fault == "key" ? TestKeys() : pkg.keys, zip, facts);
    if (fault == "hash") zip[zip.size() / 3] = char(zip[zip.size() / 3] ^ 0x20);
    server.answer("/update/version.txt", "2.4.0");
    LocalHttpServer elsewhere;
    if (fault == "no release") {
        // version.txt went up first; the release itself is not there yet
    } else if (fault == "redirect") {
        pkg.offer(server, zip, release);
        elsewhere.answer(archive_route(), zip);
        server.redirect(archive_route(), QString(elsewhere.base_url()).replace("127.0.0.1", "localhost") +
                                             archive_route().mid(8));
    } else {
        pkg.offer(server, zip, release);
    }
    pkg.start();
    QVERIFY(pkg.program.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(pkg.notes().contains("box 업데이트에 실패했습니다."), 90000);
    QVERIFY2(pkg.notes().contains(reason), qPrintable(pkg.notes()));
    QVERIFY(!pkg.notes().contains("다운로드 완료"));
    QVERIFY(pkg.program.state() != QProcess::NotRunning);  // the old program carries on
    QVERIFY(!pkg.notes().contains("started new"));
    QCOMPARE(read(pkg.dir + "/velmora"), pkg.old_program);
    QCOMPARE(read(pkg.dir + "/resources/edition.txt"), QByteArray("old"));
    QCOMPARE(pkg.temp_leftovers(), QStringList());
}

// The updater does not take the program's word for it: a staged release that
// is not newer than the installed one is refused before anything is copied.
void UpdateEndToEndTest::updater_checks_the_release_again() {
    Package pkg("http://127.0.0.1:1/update/");
    const QString extracted = pkg.stage({QStringLiteral("2.2.0")});
    QProcess updater;
    updater.setProcessEnvironment(pkg.env());
    updater.start(extracted + "/updater", {pkg.dir + "/velmora", extracted + "/velmora", "2.2.0"});
    QVERIFY(updater.waitForFinished(30000));
    QCOMPARE(updater.exitCode(), 5);
    QVERIFY2(updater.readAllStandardError().contains("nothing was changed"), "no reason given");
    QCOMPARE(read(pkg.dir + "/velmora"), pkg.old_program);
    QCOMPARE(read(pkg.dir + "/resources/edition.txt"), QByteArray("old"));
    QVERIFY(!QFileInfo::exists(pkg.dir + "/resources/added.txt"));
    // The old program was started again.
    QTRY_VERIFY_WITH_TIMEOUT(pkg.notes().contains("started old"), 30000);
}

// Between the program's check and the updater's copy the unpacked files could
// be changed by anyone who can write where they lie: the updater holds every
// file against the signed archive and installs nothing that differs.
void UpdateEndToEndTest::staged_files_changed_after_the_check_are_refused_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file swapped") << "swap" << "differs from the signed release: resources/shared.txt";
    QTest::newRow("a file added") << "add" << "a file the release does not hold: resources/extra.dll";
    QTest::newRow("a file removed") << "remove" << "files of the release are missing";
}

void UpdateEndToEndTest::staged_files_changed_after_the_check_are_refused() {
    QFETCH(QString, change);
    QFETCH(QString, reason);
    Package pkg("http://127.0.0.1:1/update/");
    const QString extracted = pkg.stage();
    if (change == "swap") write(extracted + "/resources/shared.txt", "swapped");
    if (change == "add") write(extracted + "/resources/extra.dll", "planted");
    if (change == "remove") QVERIFY(QFile::remove(extracted + "/resources/added.txt"));
    QProcess updater;
    updater.setProcessEnvironment(pkg.env());
    updater.start(extracted + "/updater", {pkg.dir + "/velmora", extracted + "/velmora", "2.2.0"});
    QVERIFY(updater.waitForFinished(30000));
    QCOMPARE(updater.exitCode(), 1);
    const QByteArray err = updater.readAllStandardError();
    QVERIFY2(err.contains(reason.toUtf8()), err.constData());
    QCOMPARE(read(pkg.dir + "/velmora"), pkg.old_program);
    QCOMPARE(read(pkg.dir + "/resources/edition.txt"), QByteArray("old"));
    QCOMPARE(read(pkg.dir + "/resources/shared.txt"), QByteArray("old shared"));
    QVERIFY(!QFileInfo::exists(pkg.dir + "/resources/added.txt"));
    QVERIFY(!QFileInfo::exists(pkg.dir + "/resources/extra.dll"));
    QVERIFY(!QFileInfo::exists(pkg.dir + "/.velmora_update"));
    QTRY_VERIFY_WITH_TIMEOUT(pkg.notes().contains("box 업데이트에 실패했습니다. 새 버전을 설치하지 못해 "
                                                  "이전 버전을 그대로 두었습니다."),
                             30000);
}

void UpdateEndToEndTest::killed_updater_leaves_a_working_program() {
    Package pkg("http://127.0.0.1:1/update/");  // no server: the check fails quietly
    const QString extracted = pkg.stage();
    QProcess updater;
    QProcessEnvironment env = pkg.env();
    env.insert("VELMORA_UPDATER_PAUSE_AFTER", "2");
    updater.setProcessEnvironment(env);
    updater.start(extracted + "/updater", {pkg.dir + "/velmora", extracted + "/velmora", "2.2.0"});
    QVERIFY(updater.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pkg.dir + "/.velmora_update/paused"), 30000);
    updater.kill();  // SIGKILL in the middle of the copy
    QVERIFY(updater.waitForFinished(10000));
    QCOMPARE(read(pkg.dir + "/resources/added.txt"), QByteArray("added"));  // half done

    // The program started by hand hands the undo to the updater and ends
    // before it loads anything; the updater starts it again.
    pkg.start();
    QVERIFY(pkg.program.waitForStarted(10000));
    QVERIFY(pkg.program.waitForFinished(30000));
    QCOMPARE(pkg.program.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(pkg.notes().contains("title old Velmora  v"), 60000);
    QCOMPARE(pkg.notes().count("started old"), 1);
    QCOMPARE(read(pkg.dir + "/velmora"), pkg.old_program);
    QCOMPARE(read(pkg.dir + "/resources/edition.txt"), QByteArray("old"));
    QCOMPARE(read(pkg.dir + "/resources/shared.txt"), QByteArray("old shared"));
    QVERIFY(!QFileInfo::exists(pkg.dir + "/resources/added.txt"));
    QVERIFY(!QFileInfo::exists(pkg.dir + "/.velmora_update"));
}

// The new version installs but never gets its settings window up: the updater
// puts the old version back, starts it, and the old program tells the player.
void UpdateEndToEndTest::new_version_that_does_not_start_is_rolled_back() {
    LocalHttpServer server;
    Package pkg(server.base_url());
    const QByteArray broken = "#!/bin/sh\necho broken >&2\nexit 1\n";
    const QByteArray zip = pkg.new_archive(broken);
    server.answer("/update/version.txt", "2.4.0");
    pkg.offer(server, zip, sign_release(pkg.keys, zip));
    pkg.start();
    QVERIFY(pkg.program.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(pkg.program.state() == QProcess::NotRunning, 90000);
    QTRY_VERIFY_WITH_TIMEOUT(pkg.notes().count("started old") == 2, 90000);
    QTRY_VERIFY_WITH_TIMEOUT(pkg.notes().contains("box 업데이트에 실패했습니다. 새 버전이 정상적으로 "
                                                  "시작되지 않아 이전 버전으로 되돌렸습니다."),
                             30000);
    QCOMPARE(read(pkg.dir + "/velmora"), pkg.old_program);
    QCOMPARE(read(pkg.dir + "/resources/edition.txt"), QByteArray("old"));
    QVERIFY(!QFileInfo::exists(pkg.dir + "/resources/added.txt"));
    QVERIFY(!QFileInfo::exists(pkg.dir + "/.velmora_update"));
    QVERIFY(!QFileInfo::exists(pkg.dir + "/.velmora_update_result"));  // shown once
}

// A file that cannot be put back yet: the updater keeps the journal and every
// backup, starts the program as it is with the reason, and the next start
// finishes the undo.
void UpdateEndToEndTest::undo_step_that_fails_keeps_the_state_and_is_retried() {
    Package pkg("http://127.0.0.1:1/update/");
    const QString extracted = pkg.stage();
    QProcess updater;
    QProcessEnvironment env = pkg.env();
    env.insert("VELMORA_UPDATER_PAUSE_AFTER", "2");
    updater.setProcessEnvironment(env);
    updater.start(extracted + "/updater", {pkg.dir + "/velmora", extracted + "/velmora", "2.2.0"});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pkg.dir + "/.velmora_update/paused"), 30000);
    updater.kill();
    QVERIFY(updater.waitForFinished(10000));
    // The added file cannot be removed while something else stands in its place.
    QVERIFY(QFile::remove(pkg.dir + "/resources/added.txt"));
    write(pkg.dir + "/resources/added.txt/in the way", "x");

    pkg.start();
    QVERIFY(pkg.program.waitForFinished(30000));
    QTRY_VERIFY_WITH_TIMEOUT(pkg.notes().contains("box 업데이트에 실패했습니다. 중단된 업데이트를 모두 "
                                                  "되돌리지 못했습니다."),
                             60000);
    QVERIFY2(pkg.notes().contains("resources/added.txt"), qPrintable(pkg.notes()));
    QCOMPARE(pkg.notes().count("started old"), 1);  // no loop of hand-overs
    QVERIFY(QFileInfo::exists(pkg.dir + "/.velmora_update/journal"));
    QCOMPARE(read(pkg.dir + "/resources/edition.txt"), QByteArray("old"));  // the rest is back

    // Out of the way, the next start finishes the undo.
    QVERIFY(QDir(pkg.dir + "/resources/added.txt").removeRecursively());
    for (const QString& line : pkg.notes().split('\n'))
        if (line.startsWith("started ")) ::kill(line.section(' ', 2).toInt(), SIGKILL);
    pkg.start();
    QVERIFY(pkg.program.waitForFinished(30000));
    QTRY_COMPARE_WITH_TIMEOUT(pkg.notes().count("started old"), 2, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(pkg.dir + "/.velmora_update"), 30000);
    QVERIFY(!QFileInfo::exists(pkg.dir + "/resources/added.txt"));
    QCOMPARE(read(pkg.dir + "/velmora"), pkg.old_program);
}

// A copy that cannot replace itself asks no server: the button says at once
// where its updates come from, though a newer version waits on the server.
void UpdateEndToEndTest::copy_that_cannot_update_itself_downloads_nothing_data() {
    QTest::addColumn<QString>("copy");
    QTest::addColumn<QString>("reason");
    QTest::newRow("build without a key") << "keyless" << "이 빌드는 자동 업데이트를 지원하지 않습니다.";
    QTest::newRow("installed by a package manager") << "package" << "패키지 관리자로 설치된 프로그램입니다.";
    QTest::newRow("read-only program folder") << "read-only" << "프로그램 폴더에 쓸 수 없어";
}

void UpdateEndToEndTest::copy_that_cannot_update_itself_downloads_nothing() {
    QFETCH(QString, copy);
    QFETCH(QString, reason);
    LocalHttpServer server;
    Package pkg(server.base_url());
    const QByteArray zip = pkg.new_archive();
    server.answer("/update/version.txt", "2.4.0");
    pkg.offer(server, zip, sign_release(pkg.keys, zip));
    QProcessEnvironment env = pkg.env();
    env.insert("VELMORA_E2E_PRESS_UPDATE", "1");
    if (copy == "keyless") env.insert("VELMORA_E2E_KEY", "");
    if (copy == "package") write(pkg.dir + "/package-managed", "");
    const bool as_root = ::geteuid() == 0;
    if (copy == "read-only") {
        // The player's own data then lives in their folder, not the program's.
        const QString home = pkg.root.filePath("home");
        pkg.use_servers({server.base_url()}, home + "/Velmora/data");
        env.insert("XDG_DATA_HOME", home);
        env.insert("HOME", home);
        if (as_root) {
            // Root writes anywhere: the program runs as a user who may not.
            const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                  QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                  QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
            for (const QString& d : {pkg.root.path(), home, home + "/Velmora", home + "/Velmora/data",
                                     pkg.tmp})
                QFile::setPermissions(d, everyone);
            QFile::setPermissions(home + "/Velmora/data/config.json", everyone);
            write(pkg.marker, "");
            QFile::setPermissions(pkg.marker, everyone);
            QFile::setPermissions(pkg.dir + "/velmora", QFile::permissions(pkg.dir + "/velmora") |
                                                            QFile::ExeOther | QFile::ReadOther);
            pkg.program.setChildProcessModifier([] {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(126);
            });
        } else {
            QFile::setPermissions(pkg.dir + "/data", QFile::ReadOwner | QFile::ExeOwner);
            QFile::setPermissions(pkg.dir, QFile::ReadOwner | QFile::ExeOwner);
        }
    }
    pkg.start(env);
    QVERIFY(pkg.program.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(pkg.notes().contains("box " + reason), 60000);
    QCOMPARE(server.requests, QStringList());
    QVERIFY(!pkg.notes().contains("pressed 지금 업데이트"));
    if (copy == "read-only" && !as_root) QFile::setPermissions(pkg.dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QTEST_GUILESS_MAIN(UpdateEndToEndTest)
#include "update_e2e_test.moc"
