#include "zip_builder.h"

#include "update/archive_extractor.h"
#include "update/file_swap.h"
#include "update/signature_check.h"
#include "update/update_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

namespace {
QString write(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(data);
    return path;
}
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
std::filesystem::path fs_path(const QString& p) { return std::filesystem::path(p.toStdU16String()); }
}  // namespace

class UpdateArchiveTest : public QObject {
    Q_OBJECT
private slots:
    void extracts_files_and_folders();
    void refuses_unsafe_entries_data();
    void refuses_unsafe_entries();
    void caps_entries_and_size_data();
    void caps_entries_and_size();
    void signature_checks_data();
    void signature_checks();
    void program_and_updater_are_found_by_the_walk_order();
    void linux_names_pick_the_running_program();
    void stale_update_folders_are_removed();
    void install_tree_replaces_with_backups_and_rolls_back();
    void interrupted_install_is_undone();
};

void UpdateArchiveTest::extracts_files_and_folders() {
    QTemporaryDir tmp;
    const QString zip = write(tmp.filePath("a.zip"), build_zip({
        {ZipEntry::Dir, "app/"},
        {ZipEntry::File, "app/velmora", "program", {}, true},
        {ZipEntry::File, "app/resources/sounds/a.wav", "wave"},
        {ZipEntry::File, "readme.txt", ""},
    }));
    const QString dest = tmp.filePath("out");
    QCOMPARE(extract_update_archive(zip, dest), QString());
    QCOMPARE(read(dest + "/app/velmora"), QByteArray("program"));
    QVERIFY(QFileInfo(dest + "/app/velmora").isExecutable());
    QVERIFY(!QFileInfo(dest + "/app/resources/sounds/a.wav").isExecutable());
    QCOMPARE(read(dest + "/app/resources/sounds/a.wav"), QByteArray("wave"));
    QVERIFY(QFileInfo::exists(dest + "/readme.txt"));
}

void UpdateArchiveTest::refuses_unsafe_entries_data() {
    QTest::addColumn<ZipEntry>("bad");
    QTest::newRow("parent") << ZipEntry{ZipEntry::File, "app/../../evil.txt", "x"};
    QTest::newRow("parent backslash") << ZipEntry{ZipEntry::File, "app\\..\\..\\evil.txt", "x"};
    QTest::newRow("absolute") << ZipEntry{ZipEntry::File, "/tmp/evil.txt", "x"};
    QTest::newRow("backslash root") << ZipEntry{ZipEntry::File, "\\evil.txt", "x"};
    QTest::newRow("drive letter") << ZipEntry{ZipEntry::File, "C:/Windows/evil.txt", "x"};
    QTest::newRow("drive relative") << ZipEntry{ZipEntry::File, "c:evil.txt", "x"};
    QTest::newRow("stream") << ZipEntry{ZipEntry::File, "app/velmora.exe:evil", "x"};
    QTest::newRow("symlink") << ZipEntry{ZipEntry::Symlink, "app/link", {}, "/etc/passwd"};
    QTest::newRow("device") << ZipEntry{ZipEntry::Device, "app/dev"};
}

void UpdateArchiveTest::refuses_unsafe_entries() {
    QFETCH(ZipEntry, bad);
    QTemporaryDir tmp;
    const QString zip = write(tmp.filePath("a.zip"),
                              build_zip({{ZipEntry::File, "app/ok.txt", "fine"}, bad,
                                         {ZipEntry::File, "app/after.txt", "late"}}));
    const QString dest = tmp.filePath("work/extracted");
    const QString err = extract_update_archive(zip, dest);
    QVERIFY(!err.isEmpty());
    // Nothing half-extracted stays, and nothing landed beside it.
    QVERIFY(!QFileInfo::exists(dest));
    QCOMPARE(QDir(tmp.filePath("work")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(!QFileInfo::exists(tmp.filePath("evil.txt")));
}

void UpdateArchiveTest::caps_entries_and_size_data() {
    QTest::addColumn<QList<ZipEntry>>("entries");
    QTest::addColumn<qint64>("max_entries");
    QTest::addColumn<qint64>("max_bytes");
    QList<ZipEntry> many;
    for (int i = 0; i < 30; ++i) many << ZipEntry{ZipEntry::File, QString("f%1").arg(i), "x"};
    QTest::newRow("too many entries") << many << qint64(20) << qint64(1 << 20);
    // 4 MiB of zeros packs into a few KB: a bomb for a 1 MiB limit.
    QTest::newRow("bomb") << QList<ZipEntry>{{ZipEntry::File, "zeros", QByteArray(4 << 20, '\0')}}
                          << qint64(100) << qint64(1 << 20);
    QTest::newRow("many small add up")
        << QList<ZipEntry>{{ZipEntry::File, "a", QByteArray(600 << 10, 'a')},
                           {ZipEntry::File, "b", QByteArray(600 << 10, 'b')}}
        << qint64(100) << qint64(1 << 20);
}

void UpdateArchiveTest::caps_entries_and_size() {
    QFETCH(QList<ZipEntry>, entries);
    QFETCH(qint64, max_entries);
    QFETCH(qint64, max_bytes);
    QTemporaryDir tmp;
    const QString zip = write(tmp.filePath("a.zip"), build_zip(entries));
    QVERIFY(QFileInfo(zip).size() < max_bytes);
    const QString dest = tmp.filePath("out");
    QVERIFY(!extract_update_archive(zip, dest, {max_entries, max_bytes}).isEmpty());
    QVERIFY(!QFileInfo::exists(dest));
    // The same archive passes under the default limits.
    QCOMPARE(extract_update_archive(zip, dest), QString());
}

void UpdateArchiveTest::signature_checks_data() {
    QTest::addColumn<int>("tamper");  // 0 none, 1 archive byte, 2 other key, 3 short sig, 4 no key
    QTest::addColumn<bool>("ok");
    QTest::newRow("good") << 0 << true;
    QTest::newRow("archive changed") << 1 << false;
    QTest::newRow("other key") << 2 << false;
    QTest::newRow("signature too short") << 3 << false;
    QTest::newRow("build without a key") << 4 << false;
}

void UpdateArchiveTest::signature_checks() {
    QFETCH(int, tamper);
    QFETCH(bool, ok);
    QTemporaryDir tmp;
    TestKeys keys, other;
    QByteArray data = build_zip({{ZipEntry::File, "velmora", "program"}});
    QByteArray sig = (tamper == 2 ? other : keys).sign(data);
    if (tamper == 1) data[data.size() / 2] = char(data[data.size() / 2] ^ 1);
    if (tamper == 3) sig.chop(1);
    const QString zip = write(tmp.filePath("a.zip"), data);
    const QString err = verify_archive_signature(zip, sig, tamper == 4 ? QByteArray() : keys.public_key);
    QCOMPARE(err.isEmpty(), ok);
}

void UpdateArchiveTest::program_and_updater_are_found_by_the_walk_order() {
    QTemporaryDir tmp;
    const QString root = tmp.filePath("extracted");
    // The updater is written first; the program is still the program.
    write(root + "/Updater.EXE", "u");
    write(root + "/Velmora.exe", "p");
    write(root + "/sub/other.exe", "o");
    UpdateFiles f = find_update_files(root, "velmora.exe", true);
    QCOMPARE(f.new_program, QDir(root).filePath("Velmora.exe"));
    QCOMPARE(f.updater, QDir(root).filePath("Updater.EXE"));
    QCOMPARE(f.error, QString());
    // A folder's own files come before its subfolders.
    QTemporaryDir tmp2;
    const QString nested = tmp2.filePath("extracted");
    write(nested + "/a/updater.exe", "u");
    write(nested + "/readme.txt", "r");
    write(nested + "/b/prog.exe", "p");
    write(nested + "/tool.exe", "t");
    f = find_update_files(nested, "prog.exe", true);
    QCOMPARE(f.new_program, QDir(nested).filePath("tool.exe"));
    QCOMPARE(f.updater, QDir(nested).filePath("a/updater.exe"));
    // Missing pieces name what is missing.
    QTemporaryDir tmp3;
    write(tmp3.filePath("x/readme.txt"), "r");
    QCOMPARE(find_update_files(tmp3.filePath("x"), "v.exe", true).error,
             QStringLiteral("업데이트 압축 안에서 exe 파일을 찾지 못했습니다."));
    write(tmp3.filePath("x/v.exe"), "p");
    QCOMPARE(find_update_files(tmp3.filePath("x"), "v.exe", true).error,
             QStringLiteral("업데이트 압축 안에서 updater.exe 파일을 찾지 못했습니다."));
}

void UpdateArchiveTest::linux_names_pick_the_running_program() {
    QTemporaryDir tmp;
    const QString root = tmp.filePath("extracted");
    write(root + "/updater", "u");
    write(root + "/helper.exe", "h");
    write(root + "/velmora", "p");
    const UpdateFiles f = find_update_files(root, "velmora", false);
    QCOMPARE(f.new_program, QDir(root).filePath("velmora"));
    QCOMPARE(f.updater, QDir(root).filePath("updater"));
    QTemporaryDir tmp2;
    write(tmp2.filePath("x/velmora"), "p");
    QVERIFY(find_update_files(tmp2.filePath("x"), "velmora", false).error.contains("updater"));
}

void UpdateArchiveTest::stale_update_folders_are_removed() {
    QTemporaryDir tmp;
    write(tmp.filePath("velmora_update_old/extracted/updater.exe"), "u");
    write(tmp.filePath("velmora_update_new/extracted/updater.exe"), "u");
    write(tmp.filePath("other_old/keep.txt"), "k");
    const auto hour_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(fs_path(tmp.filePath("velmora_update_old")), hour_ago);
    std::filesystem::last_write_time(fs_path(tmp.filePath("other_old")), hour_ago);
    remove_stale_update_folders(tmp.path(), QDateTime::currentMSecsSinceEpoch(), 10 * 60 * 1000);
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"other_old", "velmora_update_new"}));
}

void UpdateArchiveTest::install_tree_replaces_with_backups_and_rolls_back() {
    QTemporaryDir tmp;
    const QString target = tmp.filePath("app"), source = tmp.filePath("new");
    write(target + "/velmora", "old program");
    write(target + "/resources/a.txt", "old a");
    write(target + "/data/config.json", "{}");
    write(source + "/velmora", "new program");
    write(source + "/resources/a.txt", "new a");
    write(source + "/resources/b.txt", "new b");
    QCOMPARE(file_swap::install_tree(fs_path(source), fs_path(target), "velmora"), std::string());
    QCOMPARE(read(target + "/velmora"), QByteArray("new program"));
    QCOMPARE(read(target + "/resources/b.txt"), QByteArray("new b"));
    QCOMPARE(read(target + "/data/config.json"), QByteArray("{}"));
    QVERIFY(!QFileInfo::exists(target + "/.velmora_update"));

    // A file that cannot be installed (a folder stands where it goes) undoes everything.
    QTemporaryDir tmp2;
    const QString t2 = tmp2.filePath("app"), s2 = tmp2.filePath("new");
    write(t2 + "/velmora", "old program");
    write(t2 + "/resources/a.txt", "old a");
    QDir().mkpath(t2 + "/zz_blocked/inner");
    write(t2 + "/zz_blocked/inner/keep", "k");
    write(s2 + "/velmora", "new program");
    write(s2 + "/resources/a.txt", "new a");
    write(s2 + "/resources/c.txt", "new c");
    write(s2 + "/zz_blocked", "a file where a folder is");
    QVERIFY(!file_swap::install_tree(fs_path(s2), fs_path(t2), "velmora").empty());
    QCOMPARE(read(t2 + "/velmora"), QByteArray("old program"));
    QCOMPARE(read(t2 + "/resources/a.txt"), QByteArray("old a"));
    QVERIFY(!QFileInfo::exists(t2 + "/resources/c.txt"));
    QCOMPARE(read(t2 + "/zz_blocked/inner/keep"), QByteArray("k"));
    QVERIFY(!QFileInfo::exists(t2 + "/.velmora_update"));
}

void UpdateArchiveTest::interrupted_install_is_undone() {
    QTemporaryDir tmp;
    const QString target = tmp.filePath("app"), source = tmp.filePath("new");
    write(target + "/velmora", "old program");
    write(target + "/resources/a.txt", "old a");
    write(source + "/velmora", "new program");
    write(source + "/resources/a.txt", "new a");
    write(source + "/resources/b.txt", "new b");
    // Stop after the first file as a kill would: the state stays on disk.
    struct Stop {};
    try {
        file_swap::install_tree(fs_path(source), fs_path(target), "velmora",
                                [](std::size_t n) { if (n == 2) throw Stop{}; });
        QFAIL("the install went through");
    } catch (const Stop&) {
    }
    QCOMPARE(read(target + "/resources/a.txt"), QByteArray("new a"));
    QCOMPARE(read(target + "/velmora"), QByteArray("old program"));  // the program goes last
    QVERIFY(file_swap::roll_back_interrupted(fs_path(target)));
    QCOMPARE(read(target + "/resources/a.txt"), QByteArray("old a"));
    QVERIFY(!QFileInfo::exists(target + "/resources/b.txt"));
    QVERIFY(!QFileInfo::exists(target + "/.velmora_update"));
    QVERIFY(!file_swap::roll_back_interrupted(fs_path(target)));
}

QTEST_GUILESS_MAIN(UpdateArchiveTest)
#include "update_archive_test.moc"
