#include "local_http_server.h"
#include "zip_builder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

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
    QByteArray updater = read(bin_dir() + "/updater");
    QProcess program;

    explicit Package(const QString& server) {
        write(dir + "/velmora", old_program, true);
        write(dir + "/updater", updater, true);
        write(dir + "/resources/edition.txt", "old");
        write(dir + "/resources/shared.txt", "old shared");
        const QByteArray cfg = "{\"update_base_url\": \"" + server.toUtf8() +
                               "\", \"update_base_urls\": [\"" + server.toUtf8() + "\"]}";
        write(dir + "/data/config.json", cfg);
        QDir().mkpath(tmp);
    }
    ~Package() {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        // The new build ends by itself; make sure of it.
        for (const QByteArray& line : read(marker).split('\n'))
            if (line.startsWith("started new ")) ::kill(line.mid(12).toInt(), SIGKILL);
    }
    QByteArray new_archive() const {
        return build_zip({{ZipEntry::Dir, "Velmora/"},
                          {ZipEntry::File, "Velmora/velmora", new_program, {}, true},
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
        return e;
    }
    void start() {
        program.setProcessEnvironment(env());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.setStandardOutputFile(QProcess::nullDevice());
        program.start(dir + "/velmora", {});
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
    void update_now_replaces_and_restarts_the_program();
    void tampered_archive_leaves_the_old_version();
    void killed_updater_leaves_a_working_program();
};

void UpdateEndToEndTest::update_now_replaces_and_restarts_the_program() {
    LocalHttpServer server;
    Package pkg(server.base_url());
    QVERIFY(!pkg.new_program.isEmpty() && !pkg.updater.isEmpty());
    const QByteArray zip = pkg.new_archive();
    server.answer("/update/version.txt", "2.4.0");
    server.answer("/update/changelog.txt", "- 새 기능");
    server.answer("/update/Velmora.zip", zip);
    server.answer("/update/Velmora.zip.sig", pkg.keys.sign(zip));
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
    QVERIFY(!QFileInfo::exists(pkg.dir + "/.velmora_update"));
    QTRY_COMPARE_WITH_TIMEOUT(pkg.temp_leftovers(), QStringList(), 20000);
}

void UpdateEndToEndTest::tampered_archive_leaves_the_old_version() {
    LocalHttpServer server;
    Package pkg(server.base_url());
    QByteArray zip = pkg.new_archive();
    const QByteArray sig = pkg.keys.sign(zip);
    zip[zip.size() / 3] = char(zip[zip.size() / 3] ^ 0x20);
    server.answer("/update/version.txt", "2.4.0");
    server.answer("/update/Velmora.zip", zip);
    server.answer("/update/Velmora.zip.sig", sig);
    pkg.start();
    QVERIFY(pkg.program.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(pkg.notes().contains("box 업데이트에 실패했습니다."), 90000);
    QVERIFY2(pkg.notes().contains("서명이 올바르지 않습니다"), qPrintable(pkg.notes()));
    QVERIFY(pkg.program.state() != QProcess::NotRunning);  // the old program carries on
    QVERIFY(!pkg.notes().contains("started new"));
    QCOMPARE(read(pkg.dir + "/velmora"), pkg.old_program);
    QCOMPARE(read(pkg.dir + "/resources/edition.txt"), QByteArray("old"));
    QCOMPARE(pkg.temp_leftovers(), QStringList());
}

void UpdateEndToEndTest::killed_updater_leaves_a_working_program() {
    Package pkg("http://127.0.0.1:1/update/");  // no server: the check fails quietly
    // What the program leaves for the updater: the unpacked new version.
    const QString extracted = pkg.tmp + "/velmora_update_e2e/extracted/Velmora";
    write(extracted + "/velmora", pkg.new_program, true);
    write(extracted + "/updater", pkg.updater, true);
    write(extracted + "/resources/edition.txt", "new");
    write(extracted + "/resources/shared.txt", "new shared");
    write(extracted + "/resources/added.txt", "added");
    QProcess updater;
    QProcessEnvironment env = pkg.env();
    env.insert("VELMORA_UPDATER_PAUSE_AFTER", "2");
    updater.setProcessEnvironment(env);
    updater.start(extracted + "/updater", {pkg.dir + "/velmora", extracted + "/velmora"});
    QVERIFY(updater.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pkg.dir + "/.velmora_update/paused"), 30000);
    updater.kill();  // SIGKILL in the middle of the copy
    QVERIFY(updater.waitForFinished(10000));
    QCOMPARE(read(pkg.dir + "/resources/added.txt"), QByteArray("added"));  // half done

    pkg.start();
    QVERIFY(pkg.program.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(pkg.notes().contains("title old Velmora  v"), 60000);
    QCOMPARE(read(pkg.dir + "/velmora"), pkg.old_program);
    QCOMPARE(read(pkg.dir + "/resources/edition.txt"), QByteArray("old"));
    QCOMPARE(read(pkg.dir + "/resources/shared.txt"), QByteArray("old shared"));
    QVERIFY(!QFileInfo::exists(pkg.dir + "/resources/added.txt"));
    QVERIFY(!QFileInfo::exists(pkg.dir + "/.velmora_update"));
}

QTEST_GUILESS_MAIN(UpdateEndToEndTest)
#include "update_e2e_test.moc"
