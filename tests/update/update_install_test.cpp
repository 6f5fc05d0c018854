/*
 * Runs whole updates of AutoUpdater against local HTTP servers and checks what the user is told,
 * what was requested and what stays on disk. Install sets up the program folder, temporary folder,
 * keys, server and stored settings; a test then publishes an archive with a signed manifest,
 * spoils one part if it wants a failure, and starts check_and_run. Prompts, boxes, updater starts
 * and quits are recorded in a RecordingUpdateUi and compared once finished has been emitted.
 * TMPDIR, CFG and the application paths belong to the whole process, so two Installs must not be
 * in use at once.
 */
#include "local_http_server.h"
#include "update_test_ui.h"
#include "zip_builder.h"

#include "config/config.h"
#include "support/temp_data_dir.h"
#include "support/stored_config.h"
#include "update/auto_updater.h"
#include "update/file_swap.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace velmora;
using namespace velmora::testing;

namespace {
// One top folder holds the program, its updater and a resource. Equal calls must give equal bytes:
// the first test compares the archive kept for the updater with a second good_archive().
QByteArray good_archive() {
    return build_zip({{ZipEntry::Dir, "Velmora/"},
                      {ZipEntry::File, "Velmora/velmora", "new program", {}, true},
                      {ZipEntry::File, "Velmora/updater", "updater", {}, true},
                      {ZipEntry::File, "Velmora/resources/a.txt", "resource"}});
}

// One install against local servers, in a private temporary folder.
struct Install {
    // Members are built in this order and destroyed in reverse. Both folders are therefore created
    // before TMPDIR is redirected, and the folders, the server and the UI outlive the updater that
    // uses them.
    TempDataDir dir;
    QTemporaryDir tmp_root;
    // Read before the constructor body changes the variable. A null value means it was not set,
    // which the destructor keeps apart from set but empty.
    QByteArray saved_tmpdir = qgetenv("TMPDIR");
    TestKeys keys;
    LocalHttpServer server;
    std::shared_ptr<RecordingUpdateUi> ui = std::make_shared<RecordingUpdateUi>();
    std::unique_ptr<AutoUpdater> updater;

    // With no servers given, the updater is pointed at this object's own server. A test that needs
    // another server first passes that one here and calls use_servers afterwards, because the
    // address of the own server is not known until the Install exists.
    explicit Install(bool packaged = true, QStringList servers = {}) : dir(packaged) {
        qputenv("TMPDIR", QFile::encodeName(tmp_root.path()));
        if (servers.isEmpty()) servers << server.base_url();
        Json urls = Json::array();
        for (const QString& s : servers) urls.push_back(ss(s));
        set_stored("update_base_urls", urls);
        set_stored("update_base_url", ss(servers[0]));
        // The skip and postpone settings start with values that differ from their cleared state,
        // so a finished install can be seen to reset them and a refused one to keep them.
        set_stored("update_skip_version", "2.3.0");
        set_stored("update_postpone_version", "2.4.0");
        set_stored("update_postpone_until", 5);
        server.answer("/update/version.txt", "2.4.0");
        server.answer("/update/changelog.txt", "notes");
        ui->choice = "update";
        // The application is the parent, but the unique_ptr deletes the updater first; a QObject
        // leaves its parent when destroyed, so it is not deleted twice.
        updater = std::make_unique<AutoUpdater>(QCoreApplication::instance());
        updater->set_ui(ui);
        updater->set_public_key(keys.public_key);
        updater->set_running_executable(QDir(dir.paths().BASE).filePath("velmora"));
    }
    ~Install() {
        if (saved_tmpdir.isNull()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", saved_tmpdir);
    }
    // Archive and release are separate arguments so that a test can publish bytes that do not
    // belong to the signature. A later answer, stall or redirect on one of these routes replaces
    // just that part.
    void offer(LocalHttpServer& s, const QByteArray& zip, const SignedRelease& release) {
        s.answer(archive_route(), zip);
        s.answer(manifest_route(), release.manifest);
        s.answer(manifest_route() + ".sig", release.signature);
    }
    void offer_signed(const QByteArray& zip, const ReleaseFacts& facts = {}) {
        offer(server, zip, sign_release(keys, zip, facts));
    }
    // The list must not be empty, since its first server also becomes update_base_url. The updater
    // is replaced by a new one, so time limits set on the old one are lost and have to be set
    // after this call.
    void use_servers(const QList<LocalHttpServer*>& servers) {
        Json urls = Json::array();
        for (LocalHttpServer* s : servers) urls.push_back(ss(s->base_url()));
        set_stored("update_base_urls", urls);
        set_stored("update_base_url", ss(servers[0]->base_url()));
        updater = std::make_unique<AutoUpdater>(QCoreApplication::instance());
        updater->set_ui(ui);
        updater->set_public_key(keys.public_key);
        updater->set_running_executable(QDir(dir.paths().BASE).filePath("velmora"));
    }
    // The wait counts just those signals that arrive after it has begun, so finished has to come
    // from the event loop and not from inside check_and_run. A failed check here leaves run() but
    // not the test that called it.
    void run() {
        QSignalSpy done(updater.get(), &AutoUpdater::finished);
        updater->check_and_run(nullptr, true);
        QVERIFY(done.wait(30000));
    }
    QStringList leftovers() const {
        return QDir(tmp_root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // The checked release unpacked for the updater, inside the program folder.
    QString staging() const { return QDir(dir.paths().BASE).filePath(".velmora_staging"); }
    // An absent folder, or a plain file at that path, also gives an empty list. A test that needs
    // the staging folder itself to be gone must check that separately.
    QStringList staged() const {
        return QDir(staging()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // Gives an empty text when no box was shown, so a comparison fails with a message instead of
    // reading past the list.
    QString last_box() const { return ui->boxes.isEmpty() ? QString() : ui->boxes.last().text; }
};
}  // namespace

// Qt Test runs these slots in the order of declaration. A slot whose name ends in _data supplies
// rows for the slot without that ending, which then runs once per row with a new Install.
class UpdateInstallTest : public QObject {
    Q_OBJECT
private slots:
    void verified_archive_is_handed_to_the_updater();
    void archive_comes_from_the_server_with_the_newest_version();
    void refused_installs_data();
    void refused_installs();
    void silent_archive_server_falls_through_to_the_next();
    void bad_signature_falls_through_to_the_next_server();
    void newest_version_without_its_release_installs_nothing();
    void cancel_in_the_progress_dialog_stops_quietly();
    void development_run_does_not_install();
    void leftover_download_folders_go_unless_an_updater_runs();
    void copy_that_cannot_update_itself_downloads_nothing_data();
    void copy_that_cannot_update_itself_downloads_nothing();
    void updater_that_cannot_start_is_a_failure();
};

// Follows a good release to the end: one prompt, one box, one updater start, one quit, and the
// stored skip and postpone choices cleared.
void UpdateInstallTest::verified_archive_is_handed_to_the_updater() {
    Install in;
    in.offer_signed(good_archive());
    in.run();
    QCOMPARE(in.ui->prompts.size(), 1);
    QCOMPARE(in.ui->boxes.size(), 1);
    QCOMPARE(in.ui->boxes[0].title, QStringLiteral("자동 업데이트"));
    QCOMPARE(in.ui->boxes[0].text, QStringLiteral("새 버전 2.4.0 다운로드 완료\n\n확인을 누르면 프로그램이 "
                                                  "종료되고\n업데이트 후 다시 실행됩니다."));
    QCOMPARE(in.ui->starts.size(), 1);
    const auto& start = in.ui->starts[0];
    // The download is gone from the user's temporary folder; the release waits
    // for the updater inside the program folder.
    QCOMPARE(in.leftovers(), QStringList());
    QCOMPARE(in.staged().size(), 1);
    const QString staged = QDir(in.staging()).filePath(in.staged()[0]);
    const QString extracted = staged + "/extracted/Velmora";
    QVERIFY(in.staged()[0].startsWith("velmora_update_"));
    QCOMPARE(start.program, extracted + "/updater");
    QCOMPARE(start.working_dir, extracted);
    QCOMPARE(start.args, (QStringList{QDir(in.dir.paths().BASE).filePath("velmora"),
                                      extracted + "/velmora", "2.2.0"}));
    // The signed manifest and the very archive waits beside the release for the
    // updater's own check.
    QCOMPARE(in.dir.read_file(staged + "/update.zip"), good_archive());
    // The release is signed a second time for this comparison, so just the first seven manifest
    // lines (sections 0 to 6) are compared, and the signature is checked by its length alone.
    const SignedRelease release = sign_release(in.keys, good_archive());
    QCOMPARE(QString::fromUtf8(in.dir.read_file(staged + "/release.manifest")).section('\n', 0, 6),
             QString::fromUtf8(release.manifest).section('\n', 0, 6));
    QVERIFY(QFileInfo(staged + "/release.manifest.sig").size() == 64);
    QCOMPARE(in.ui->quits, 1);
    // The reset must reach both the settings in memory and the file on disk; the last check reads
    // the file, where the constructor had stored 5.
    QCOMPARE(CFG["update_skip_version"].get<std::string>(), std::string());
    QCOMPARE(CFG["update_postpone_version"].get<std::string>(), std::string());
    QCOMPARE(CFG["update_postpone_until"].get<qint64>(), qint64(0));
    QVERIFY(in.dir.read_file(in.dir.paths().CFG_PATH).contains("\"update_postpone_until\": 0"));
}

// The older server stands first in the list and offers an archive too, so neither order nor
// availability can explain the choice: 2.4.0 has to win over 2.3.0.
void UpdateInstallTest::archive_comes_from_the_server_with_the_newest_version() {
    LocalHttpServer older;
    Install in(true, {older.base_url()});
    older.answer("/update/version.txt", "2.3.0");
    older.answer(archive_route(), "not this one");
    in.use_servers({&older, &in.server});
    in.offer_signed(good_archive());
    in.run();
    QCOMPARE(in.ui->starts.size(), 1);
    QVERIFY(!older.requests.contains(archive_route()));
    QVERIFY(in.server.requests.contains(archive_route()));
    QCOMPARE(in.updater->base_url(), in.server.base_url());
}

// The reason is a fragment that the failure box must contain. Some faults share one: a cut file
// and a changed byte both differ from the signed facts, while extra bytes are reported as too
// large.
void UpdateInstallTest::refused_installs_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a zip") << "not a zip" << "압축 파일이 올바르지 않습니다";
    QTest::newRow("truncated download") << "truncated" << "서버가 연결을 끊었습니다.";
    QTest::newRow("archive shorter than signed") << "cut file" << "서명된 정보와 다릅니다";
    QTest::newRow("archive longer than signed") << "long file" << "너무 큽니다";
    QTest::newRow("hash does not match") << "other archive" << "서명된 정보와 다릅니다";
    QTest::newRow("another key") << "other key" << "서명이 올바르지 않습니다";
    QTest::newRow("signature missing") << "no sig" << "서명 파일을 받지 못했습니다";
    QTest::newRow("signature wrong length") << "short sig" << "서명이 올바르지 않습니다";
    QTest::newRow("manifest missing") << "no manifest" << "업데이트 정보를 받지 못했습니다";
    QTest::newRow("older release replayed") << "replay" << "안내된 버전(2.4.0)과 다릅니다";
    QTest::newRow("another platform") << "platform" << "다른 운영체제용";
    QTest::newRow("expired manifest") << "expired" << "유효 기간이 지났습니다";
    QTest::newRow("no updater inside") << "no updater" << "updater 파일을 찾지 못했습니다";
    QTest::newRow("no program inside") << "no program" << "velmora 파일을 찾지 못했습니다";
    QTest::newRow("escaping entry") << "escape" << "허용되지 않는 경로";
    QTest::newRow("link entry") << "link" << "링크는 허용되지 않습니다";
    QTest::newRow("temporary folder not writable") << "no temp" << "임시 폴더를 만들지 못했습니다";
    QTest::newRow("no room to unpack in the program folder")
        << "no staging" << "업데이트를 풀 폴더를 만들지 못했습니다";
    QTest::newRow("archive server stalls") << "stall" << "응답하지 않습니다";
    QTest::newRow("archive server drips for ever") << "drip" << "너무 느립니다";
    QTest::newRow("redirect to another host") << "redirect" << "잘못된 곳으로";
}

// Each row spoils one thing in an otherwise good setup, then all rows meet the same checks:
// nothing started, no quit, one warning with the reason, no files left behind and the skip setting
// kept.
void UpdateInstallTest::refused_installs() {
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    Install in;
    LocalHttpServer elsewhere;
    // Short limits let the stalling and dripping servers be given up well within the 30 seconds
    // that run() waits.
    in.updater->set_time_outs(5000, 1000, 1500);
    const QByteArray zip = good_archive();
    if (fault == "not a zip") {
        // Signed as it is, so signature and hash agree with the bytes and the refusal has to come
        // from unpacking. The first four bytes are those of a real zip entry header.
        in.offer_signed("PK\x03\x04 this is not really a zip archive");
    } else if (fault == "truncated") {
        in.offer_signed(zip);
        // Replaces the archive answer after the signed files are in place. Here the connection
        // breaks off early, unlike the cut file below, which arrives as a complete answer of 40
        // bytes less.
        in.server.truncate(archive_route(), zip);
    } else if (fault == "cut file") {
        in.offer(in.server, zip.left(zip.size() - 40), sign_release(in.keys, zip));
    } else if (fault == "long file") {
        in.offer(in.server, zip + QByteArray(4096, 'x'), sign_release(in.keys, zip));
    } else if (fault == "other archive") {
        QByteArray other = zip;
        // Flipping one bit a third of the way in keeps the length equal, so the size cannot give
        // the change away and the hash has to.
        other[other.size() / 3] = char(other[other.size() / 3] ^ 0x20);
        in.offer(in.server, other, sign_release(in.keys, zip));
    } else if (fault == "other key") {
        in.offer(in.server, zip, sign_release(TestKeys(), zip));
    } else if (fault == "no sig") {
        in.offer_signed(zip);
        in.server.answer(manifest_route() + ".sig", "", 404);
    } else if (fault == "short sig") {
        SignedRelease r = sign_release(in.keys, zip);
        // Leaves 63 of the 64 signature bytes.
        r.signature.chop(1);
        in.offer(in.server, zip, r);
    } else if (fault == "no manifest") {
        in.offer_signed(zip);
        in.server.answer(manifest_route(), "", 404);
    } else if (fault == "replay") {
        // The signature is good, but the manifest names 2.3.0 while version.txt announced 2.4.0. A
        // valid signature alone must not let an older release in.
        in.offer_signed(zip, {QStringLiteral("2.3.0")});
    } else if (fault == "platform") {
        in.offer_signed(zip, {QStringLiteral("2.4.0"), QStringLiteral("windows-arm64")});
    } else if (fault == "expired") {
        // The negative third value puts the end of validity in the past; signature and version are
        // in order.
        in.offer_signed(zip, {QStringLiteral("2.4.0"), QString(), -60});
    } else if (fault == "no updater") {
        in.offer_signed(build_zip({{ZipEntry::File, "Velmora/velmora", "p", {}, true}}));
    } else if (fault == "no program") {
        in.offer_signed(build_zip({{ZipEntry::File, "Velmora/updater", "u", {}, true}}));
    } else if (fault == "escape") {
        in.offer_signed(build_zip({{ZipEntry::File, "velmora", "p"},
                                   {ZipEntry::File, "updater", "u"},
                                   {ZipEntry::File, "../../escaped.txt", "x"}}));
    } else if (fault == "link") {
        // The name updater is present, so a mere search for the file would be satisfied; the entry
        // has to be refused for being a link.
        in.offer_signed(build_zip({{ZipEntry::File, "velmora", "p"},
                                   {ZipEntry::Symlink, "updater", {}, "/bin/sh"}}));
    } else if (fault == "no temp") {
        in.offer_signed(zip);
        // A temporary folder under a plain file cannot be created, even by root.
        QFile blocker(in.tmp_root.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Changed after Install has set its own folder; the destructor still restores the value
        // from before the test.
        qputenv("TMPDIR", QFile::encodeName(in.tmp_root.filePath("file/sub")));
    } else if (fault == "no staging") {
        in.offer_signed(zip);
        // A plain file takes the name of the staging folder, so the folder cannot be created. The
        // download itself can still succeed in the temporary folder.
        QFile blocker(in.staging());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
    } else if (fault == "stall") {
        in.offer_signed(zip);
        in.server.stall(archive_route(), zip);
    } else if (fault == "drip") {
        in.offer_signed(zip);
        in.server.drip(archive_route(), zip);
    } else if (fault == "redirect") {
        in.offer_signed(zip);
        // The other server holds the correct archive, so the change of host is the one reason to
        // refuse. In the target address, mid(8) drops the leading /update/ of the route, because
        // base_url() already ends with it.
        elsewhere.answer(archive_route(), zip);
        // Same machine, another host name and port: not the server that was asked.
        in.server.redirect(archive_route(), QString(elsewhere.base_url()).replace("127.0.0.1", "localhost") +
                                                 archive_route().mid(8));
    }
    in.run();
    QCOMPARE(in.ui->starts.size(), 0);
    QCOMPARE(in.ui->quits, 0);
    QCOMPARE(in.ui->boxes.size(), 1);
    QCOMPARE(in.ui->boxes[0].kind, QStringLiteral("warning"));
    QCOMPARE(in.ui->boxes[0].title, QStringLiteral("자동 업데이트"));
    QVERIFY2(in.last_box().startsWith(QStringLiteral("업데이트에 실패했습니다.\n")), qPrintable(in.last_box()));
    QVERIFY2(in.last_box().contains(reason), qPrintable(in.last_box()));
    // The blocking file made by the test is the one thing allowed to remain, and just in that row.
    const QStringList left = fault == "no temp" ? QStringList{"file"} : QStringList{};
    QCOMPARE(in.leftovers(), left);
    QCOMPARE(in.staged(), QStringList());
    // A failed temporary folder must not lead to a download folder in the working directory
    // instead.
    QCOMPARE(QDir::current().entryList({"velmora_update_*"}, QDir::Dirs), QStringList());
    QVERIFY(!QFileInfo::exists(in.tmp_root.filePath("escaped.txt")));
    // The installed program folder was not touched and the settings were kept.
    QCOMPARE(CFG["update_skip_version"].get<std::string>(), std::string("2.3.0"));
}

// Both servers announce 2.4.0 with the same signed release, but the first stops answering at the
// archive. The good signed pair from the first must not tie the install to it.
void UpdateInstallTest::silent_archive_server_falls_through_to_the_next() {
    LocalHttpServer stalling;
    Install in(true, {stalling.base_url()});
    stalling.answer("/update/version.txt", "2.4.0");
    const QByteArray zip = good_archive();
    in.offer(stalling, zip, sign_release(in.keys, zip));
    stalling.stall(archive_route(), zip);
    in.use_servers({&stalling, &in.server});
    // Set after use_servers, which has just built a new updater.
    in.updater->set_time_outs(5000, 1000);
    in.offer_signed(zip);
    in.run();
    QCOMPARE(in.ui->starts.size(), 1);
    QCOMPARE(in.updater->base_url(), in.server.base_url());
}

// A server that cannot give a good signed pair never ends the install while
// another one can.
void UpdateInstallTest::bad_signature_falls_through_to_the_next_server() {
    LocalHttpServer forged;
    Install in(true, {forged.base_url()});
    forged.answer("/update/version.txt", "2.4.0");
    const QByteArray zip = good_archive();
    // The release is complete and consistent but signed with keys other than the one the updater
    // was given.
    in.offer(forged, zip, sign_release(TestKeys(), zip));
    in.use_servers({&forged, &in.server});
    in.offer_signed(zip);
    in.run();
    QCOMPARE(in.ui->starts.size(), 1);
    // The signature was fetched from the first server and the archive was not, which shows that
    // the signed pair is judged before the large download begins.
    QVERIFY(forged.requests.contains(manifest_route() + ".sig"));
    QVERIFY(!forged.requests.contains(archive_route()));  // nothing unsigned is downloaded
    QCOMPARE(in.updater->base_url(), in.server.base_url());
}

// The newest version.txt comes from a server without the archive yet; the
// other server's older release is not installed under the newer name.
void UpdateInstallTest::newest_version_without_its_release_installs_nothing() {
    LocalHttpServer ahead;
    Install in(true, {ahead.base_url()});
    // This server answers nothing but the version, so the manifest has to come from the other one,
    // where it says 2.4.0 and not the 2.5.0 the user agreed to.
    ahead.answer("/update/version.txt", "2.5.0");
    in.use_servers({&ahead, &in.server});
    in.offer_signed(good_archive());  // 2.4.0, signed and whole
    in.run();
    QCOMPARE(in.ui->prompts.size(), 1);
    QCOMPARE(in.ui->prompts[0].version, QStringLiteral("2.5.0"));
    QCOMPARE(in.ui->starts.size(), 0);
    QVERIFY2(in.last_box().contains("안내된 버전(2.5.0)과 다릅니다"), qPrintable(in.last_box()));
    QVERIFY(!in.server.requests.contains(archive_route()));
    QCOMPARE(in.leftovers(), QStringList());
}

void UpdateInstallTest::cancel_in_the_progress_dialog_stops_quietly() {
    Install in;
    const QByteArray zip = good_archive();
    in.offer_signed(zip);
    in.server.stall(archive_route(), zip);
    // run() is not used here, because the test has to act on the dialog while the update is still
    // under way.
    QSignalSpy done(in.updater.get(), &AutoUpdater::finished);
    in.updater->check_and_run(nullptr, true);
    QProgressDialog* progress = nullptr;
    // Called again at each poll of the wait below, and keeps the dialog it found for the button
    // search.
    const auto visible_progress = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) progress = p;
        return progress != nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(visible_progress(), 10000);
    // Waiting for the archive request makes the cancel fall in the middle of the stalled download.
    // The one leftover checked next proves that there is a folder to clean up.
    QTRY_VERIFY_WITH_TIMEOUT(in.server.requests.contains(archive_route()), 10000);
    QCOMPARE(in.leftovers().size(), 1);
    QPushButton* cancel = nullptr;
    for (auto* b : progress->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("취소")) cancel = b;
    QVERIFY(cancel);
    cancel->click();
    // Compares the count instead of calling wait(), because finished may already have been emitted
    // inside click(), and wait() would not count that.
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
    QVERIFY(in.ui->boxes.isEmpty());
    QVERIFY(in.ui->starts.isEmpty());
    QCOMPARE(in.leftovers(), QStringList());
}

// With packaged false, the user gets an explanation and the archive is not requested, although a
// good release is on offer.
void UpdateInstallTest::development_run_does_not_install() {
    Install in(false);
    in.offer_signed(good_archive());
    in.run();
    QCOMPARE(in.ui->boxes.size(), 1);
    QCOMPARE(in.ui->boxes[0].title, QStringLiteral("자동 업데이트"));
    QCOMPARE(in.last_box(), QStringLiteral("자동 업데이트는 exe 배포본에서만 동작합니다."));
    QVERIFY(!in.server.requests.contains(archive_route()));
    QCOMPARE(in.leftovers(), QStringList());
}

// The download and all checks succeed, but the UI reports that the start failed. The program must
// then stay open, and the temporary folder must still be emptied.
void UpdateInstallTest::updater_that_cannot_start_is_a_failure() {
    Install in;
    in.ui->start_ok = false;
    in.offer_signed(good_archive());
    in.run();
    QCOMPARE(in.ui->quits, 0);
    QVERIFY(in.last_box().contains("업데이트 프로그램을 시작하지 못했습니다."));
    QCOMPARE(in.leftovers(), QStringList());
}

// These texts are compared as a whole, not as fragments, so any change of wording in the program
// has to be repeated here.
void UpdateInstallTest::copy_that_cannot_update_itself_downloads_nothing_data() {
    QTest::addColumn<QString>("copy");
    QTest::addColumn<QString>("reason");
    QTest::newRow("build without a key")
        << "keyless"
        << "이 빌드는 자동 업데이트를 지원하지 않습니다.\n새 버전은 받은 곳에서 다시 받아 설치하세요.";
    QTest::newRow("installed by a package manager")
        << "package" << "패키지 관리자로 설치된 프로그램입니다.\n패키지 관리자로 업데이트하세요.";
    QTest::newRow("read-only program folder")
        << "read-only"
        << "프로그램 폴더에 쓸 수 없어 자동 업데이트를 할 수 없습니다.\n"
           "패키지 관리자나 받은 곳에서 새 버전을 설치하세요.";
}

// The button says at once where updates come from, before any server is
// asked; the automatic check stays silent and asks nothing either; skip and
// postpone stay as they were.
void UpdateInstallTest::copy_that_cannot_update_itself_downloads_nothing() {
    QFETCH(QString, copy);
    QFETCH(QString, reason);
    Install in;
    in.offer_signed(good_archive());
    if (copy == "keyless") {
        in.updater->set_public_key({});
    } else if (copy == "package") {
        QFile marker(QDir(in.dir.paths().BASE).filePath("package-managed"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        in.updater->set_public_key(in.keys.public_key);  // decided again for the marker
    } else {
        // A folder under a plain file takes no file, even from root, whom
        // permission bits do not stop.
        QFile file(QDir(in.dir.root()).filePath("file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The swapped paths are in force just while set_public_key decides whether this copy can
        // update. The check that follows runs with the real folder again and must still refuse on
        // the earlier decision.
        const AppPaths saved = paths();
        AppPaths read_only = saved;
        read_only.BASE = QDir(in.dir.root()).filePath("file/program");
        set_paths(read_only);
        in.updater->set_public_key(in.keys.public_key);  // decided again for the folder
        set_paths(saved);
    }
    QSignalSpy done(in.updater.get(), &AutoUpdater::finished);
    in.updater->check_and_run(nullptr, true);
    // Shown before the event loop turns: no server could have answered yet.
    QCOMPARE(in.ui->boxes.size(), 1);
    // Even a refusal known at once has to emit finished later, from the event loop, as run() also
    // relies on.
    QVERIFY(done.wait(30000));
    QCOMPARE(in.ui->prompts.size(), 0);
    QCOMPARE(in.ui->boxes.size(), 1);
    QCOMPARE(in.ui->boxes[0].kind, QStringLiteral("information"));
    QCOMPARE(in.ui->boxes[0].title, QStringLiteral("업데이트"));
    QCOMPARE(in.last_box(), reason);
    QCOMPARE(in.server.requests, QStringList());
    QCOMPARE(CFG["update_postpone_version"].get<std::string>(), std::string("2.4.0"));

    // Emptied so that a box from the automatic check would be noticed. The second argument false
    // is what makes the check automatic.
    in.ui->boxes.clear();
    in.updater->check_and_run(nullptr, false);
    QVERIFY(done.wait(30000));
    QVERIFY(in.ui->boxes.isEmpty());
    QVERIFY(in.ui->prompts.isEmpty());
    QCOMPARE(in.server.requests, QStringList());
    QCOMPARE(in.leftovers(), QStringList());
    QCOMPARE(in.staged(), QStringList());
}

// A fresh folder of a running updater stays; once no updater holds the
// program folder, even a fresh one is a leftover.
void UpdateInstallTest::leftover_download_folders_go_unless_an_updater_runs() {
    Install in;
    // No newer version is announced, so nothing is installed and the runs show just the cleaning
    // up.
    in.server.answer("/update/version.txt", "2.2.0");
    QVERIFY(QDir(in.tmp_root.path()).mkpath("velmora_update_running/extracted"));
    QVERIFY(QDir(in.staging()).mkpath("velmora_update_staged/extracted"));
    // Going through UTF-16 keeps folder names with characters outside ASCII intact.
    const std::filesystem::path base(in.dir.paths().BASE.toStdU16String());
    {
        // The test itself plays the running updater by holding the lock on the program folder
        // until the end of this block. Both runs see the same two folders, so the lock is the one
        // difference between them.
        const auto updater_lock = file_swap::InstallLock::try_take(base);
        QVERIFY(updater_lock);
        in.run();
        QCOMPARE(in.leftovers(), QStringList{"velmora_update_running"});
        QCOMPARE(in.staged(), QStringList{"velmora_update_staged"});
    }
    in.run();
    QCOMPARE(in.leftovers(), QStringList());
    // The emptied staging folder has to go as well, which staged() could not tell from an empty
    // one.
    QVERIFY(!QFileInfo::exists(in.staging()));
}

// QTEST_MAIN creates a QApplication when Qt Widgets is in use, which the progress dialog needs.
// The moc file is included because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(UpdateInstallTest)
#include "update_install_test.moc"
