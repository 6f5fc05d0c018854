#include "zip_builder.h"

#include "update/archive_extractor.h"
#include "update/file_swap.h"
#include "update/release_manifest.h"
#include "update/update_files.h"

#include <QDateTime>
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
    void manifest_checks_data();
    void manifest_checks();
    void program_and_updater_are_found_by_the_walk_order();
    void linux_names_pick_the_running_program();
    void stale_update_folders_are_removed();
    void install_tree_replaces_with_backups_and_rolls_back();
    void interrupted_install_is_undone();
    void install_refuses_names_and_the_players_folders_data();
    void install_refuses_names_and_the_players_folders();
    void undo_never_leaves_the_program_folder();
    void failed_restore_keeps_the_state_and_is_retried();
    void start_up_undo_waits_for_a_running_updater();
    void files_a_new_version_dropped_are_removed();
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
    QTest::newRow("line break") << ZipEntry{ZipEntry::File, "app/a\nR ../../x", "x"};
    QTest::newRow("control character") << ZipEntry{ZipEntry::File, "app/a\x1b[2J", "x"};
    QTest::newRow("Windows device") << ZipEntry{ZipEntry::File, "app/NUL", "x"};
    QTest::newRow("Windows device with extension") << ZipEntry{ZipEntry::File, "app/com1.txt", "x"};
    QTest::newRow("trailing dot") << ZipEntry{ZipEntry::File, "app/velmora.exe.", "x"};
    QTest::newRow("trailing blank") << ZipEntry{ZipEntry::File, "app/sub /a.txt", "x"};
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

void UpdateArchiveTest::manifest_checks_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");  // empty: accepted
    QTest::newRow("good") << "" << "";
    QTest::newRow("edited after signing") << "edited" << "서명이 올바르지 않습니다";
    QTest::newRow("other key") << "other key" << "서명이 올바르지 않습니다";
    QTest::newRow("signature too short") << "short sig" << "서명이 올바르지 않습니다";
    QTest::newRow("build without a key") << "no key" << "서명 확인 키가 없어";
    QTest::newRow("signed text not in the one form") << "extra line" << "형식이 올바르지 않습니다";
    QTest::newRow("older than offered") << "replay" << "안내된 버전";
    QTest::newRow("not newer than installed") << "not newer" << "새롭지 않습니다";
    QTest::newRow("another platform") << "platform" << "다른 운영체제용";
    QTest::newRow("expired") << "expired" << "유효 기간이 지났습니다";
    QTest::newRow("another product") << "product" << "다른 프로그램";
}

void UpdateArchiveTest::manifest_checks() {
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    TestKeys keys, other;
    release::Manifest m;
    m.product = fault == "product" ? "Other" : release::PRODUCT;
    m.platform = fault == "platform" ? "windows-x64-other" : release::THIS_PLATFORM;
    m.version = fault == "replay" ? "2.3.0" : "2.4.0";
    m.archive = release::archive_name(m.platform);
    m.size = 1234;
    m.sha256 = std::string(64, 'a');
    m.expires = QDateTime::currentSecsSinceEpoch() + (fault == "expired" ? -1 : 3600);
    QByteArray text = QByteArray::fromStdString(release::format(m));
    if (fault == "extra line") text += "note=x\n";
    QByteArray sig = (fault == "other key" ? other : keys).sign(text);
    if (fault == "edited") text.replace("version=2.4.0", "version=2.5.0");
    if (fault == "short sig") sig.chop(1);
    release::Expectation e;
    e.offered_version = "2.4.0";
    e.installed_version = fault == "not newer" ? "2.4" : "2.2.0";
    e.now_s = QDateTime::currentSecsSinceEpoch();
    release::Manifest out;
    const std::string err =
        release::verify(text.toStdString(), sig.toStdString(),
                        fault == "no key" ? std::string() : keys.public_key.toStdString(), e, out);
    QVERIFY2(QString::fromStdString(err).contains(reason) && err.empty() == reason.isEmpty(),
             err.c_str());
    if (reason.isEmpty()) QCOMPARE(release::format(out), text.toStdString());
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
    f = find_update_files(nested, "velmora.exe", true);
    QCOMPARE(f.new_program, QDir(nested).filePath("tool.exe"));
    QCOMPARE(f.updater, QDir(nested).filePath("a/updater.exe"));
    // The running program's own name comes first, wherever it is: a
    // redistributable that the walk meets earlier is not the program.
    QTemporaryDir tmp4;
    const QString redist = tmp4.filePath("extracted");
    write(redist + "/vc_redist.x64.exe", "r");
    write(redist + "/updater.exe", "u");
    write(redist + "/bin/VELMORA.exe", "p");
    f = find_update_files(redist, "Velmora.exe", true);
    QCOMPARE(f.new_program, QDir(redist).filePath("bin/VELMORA.exe"));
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

void UpdateArchiveTest::install_refuses_names_and_the_players_folders_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("line break") << "resources/a\nR ../outside.txt";
    QTest::newRow("device name") << "resources/nul.txt";
    QTest::newRow("trailing dot") << "resources/a.";
    QTest::newRow("the player's data") << "data/config.json";
    QTest::newRow("the state folder") << ".velmora_update/journal";
}

// Checked before the first file changes: nothing is copied at all.
void UpdateArchiveTest::install_refuses_names_and_the_players_folders() {
    QFETCH(QString, name);
    QTemporaryDir tmp;
    const QString target = tmp.filePath("app"), source = tmp.filePath("new");
    write(target + "/velmora", "old program");
    write(target + "/data/config.json", "{\"mine\": 1}");
    write(source + "/velmora", "new program");
    write(source + "/" + name, "x");
    const std::string err = file_swap::install_tree(fs_path(source), fs_path(target), "velmora");
    QVERIFY(!err.empty());
    QVERIFY2(err.find('\n') == std::string::npos, err.c_str());
    QCOMPARE(read(target + "/velmora"), QByteArray("old program"));
    QCOMPARE(read(target + "/data/config.json"), QByteArray("{\"mine\": 1}"));
    QVERIFY(!QFileInfo::exists(target + "/.velmora_update/backup/velmora"));
    QVERIFY(!QFileInfo::exists(tmp.filePath("outside.txt")));
}

// A journal line that names a place outside the program folder is not
// followed, and the state stays for a look instead of being thrown away.
void UpdateArchiveTest::undo_never_leaves_the_program_folder() {
    QTemporaryDir tmp;
    const QString target = tmp.filePath("app");
    write(tmp.filePath("outside.txt"), "keep");
    write(target + "/resources/added.txt", "added");
    write(target + "/data/config.json", "{}");
    write(target + "/.velmora_update/journal",
          "A resources/added.txt\nA ../outside.txt\nA %2E%2E/outside.txt\nA " +
              tmp.filePath("outside.txt").toUtf8() + "\nA data/config.json\nA bad%zz\n");
    std::string left;
    QVERIFY(file_swap::roll_back_interrupted(fs_path(target), &left));
    QVERIFY(!left.empty());
    QCOMPARE(read(tmp.filePath("outside.txt")), QByteArray("keep"));
    QCOMPARE(read(target + "/data/config.json"), QByteArray("{}"));
    QVERIFY(!QFileInfo::exists(target + "/resources/added.txt"));
    QVERIFY(file_swap::rollback_pending(fs_path(target)));
}

// A restore step that fails keeps the journal and every backup, and the next
// attempt finishes the job.
void UpdateArchiveTest::failed_restore_keeps_the_state_and_is_retried() {
    QTemporaryDir tmp;
    const QString target = tmp.filePath("app"), source = tmp.filePath("new");
    write(target + "/velmora", "old program");
    write(target + "/resources/a.txt", "old a");
    write(target + "/resources/b.txt", "old b");
    write(source + "/velmora", "new program");
    write(source + "/resources/a.txt", "new a");
    write(source + "/resources/b.txt", "new b");
    struct Stop {};
    try {
        file_swap::install_tree(fs_path(source), fs_path(target), "velmora",
                                [](std::size_t n) { if (n == 2) throw Stop{}; });
        QFAIL("the install went through");
    } catch (const Stop&) {
    }
    // Something now stands where a.txt must go back.
    QVERIFY(QFile::remove(target + "/resources/a.txt"));
    write(target + "/resources/a.txt/blocker", "x");
    std::string left;
    QVERIFY(file_swap::roll_back_interrupted(fs_path(target), &left));
    QVERIFY2(left.find("resources/a.txt") != std::string::npos, left.c_str());
    QCOMPARE(read(target + "/resources/b.txt"), QByteArray("old b"));  // the rest was undone
    QVERIFY(QFileInfo::exists(target + "/.velmora_update/backup/resources/a.txt"));
    QVERIFY(file_swap::rollback_pending(fs_path(target)));
    // A new install does not start over a half-undone one.
    QVERIFY(!file_swap::install_tree(fs_path(source), fs_path(target), "velmora").empty());
    QCOMPARE(read(target + "/resources/b.txt"), QByteArray("old b"));

    QVERIFY(QDir(target + "/resources/a.txt").removeRecursively());
    left = "not run";
    QVERIFY(file_swap::roll_back_interrupted(fs_path(target), &left));
    QCOMPARE(left, std::string());
    QCOMPARE(read(target + "/resources/a.txt"), QByteArray("old a"));
    QCOMPARE(read(target + "/velmora"), QByteArray("old program"));
    QVERIFY(!QFileInfo::exists(target + "/.velmora_update"));
}

// A program started by hand while the updater works must not undo its install.
void UpdateArchiveTest::start_up_undo_waits_for_a_running_updater() {
    QTemporaryDir tmp;
    const QString target = tmp.filePath("app");
    write(target + "/resources/added.txt", "added");
    write(target + "/.velmora_update/journal", "A resources/added.txt\n");
    {
        const auto updater_lock = file_swap::InstallLock::try_take(fs_path(target));
        QVERIFY(updater_lock);
        QVERIFY(!file_swap::InstallLock::try_take(fs_path(target)));  // one holder
        QVERIFY(!file_swap::roll_back_unless_installing(fs_path(target)));
        QCOMPARE(read(target + "/resources/added.txt"), QByteArray("added"));
    }
    // The updater is gone (ended or killed): the next start undoes its work.
    QVERIFY(file_swap::roll_back_unless_installing(fs_path(target)));
    QVERIFY(!QFileInfo::exists(target + "/resources/added.txt"));
    QVERIFY(!file_swap::rollback_pending(fs_path(target)));
}

// Only files an earlier install put there are removed, and an undo brings
// them back.
void UpdateArchiveTest::files_a_new_version_dropped_are_removed() {
    QTemporaryDir tmp;
    const QString target = tmp.filePath("app");
    const QString v1 = tmp.filePath("v1"), v2 = tmp.filePath("v2");
    write(v1 + "/velmora", "1");
    write(v1 + "/resources/old_only.txt", "old only");
    write(v1 + "/resources/kept.txt", "kept 1");
    write(v2 + "/velmora", "2");
    write(v2 + "/resources/kept.txt", "kept 2");
    write(target + "/notes_of_the_player.txt", "mine");
    write(target + "/data/config.json", "{}");
    QCOMPARE(file_swap::install_tree(fs_path(v1), fs_path(target), "velmora"), std::string());
    QCOMPARE(read(target + "/resources/old_only.txt"), QByteArray("old only"));

    QCOMPARE(file_swap::install_tree_uncommitted(fs_path(v2), fs_path(target), "velmora"),
             std::string());
    QVERIFY(!QFileInfo::exists(target + "/resources/old_only.txt"));
    QVERIFY(file_swap::roll_back_interrupted(fs_path(target)));  // the new one did not start
    QCOMPARE(read(target + "/resources/old_only.txt"), QByteArray("old only"));
    QCOMPARE(read(target + "/velmora"), QByteArray("1"));

    QCOMPARE(file_swap::install_tree(fs_path(v2), fs_path(target), "velmora"), std::string());
    QVERIFY(!QFileInfo::exists(target + "/resources/old_only.txt"));
    QCOMPARE(read(target + "/resources/kept.txt"), QByteArray("kept 2"));
    QCOMPARE(read(target + "/notes_of_the_player.txt"), QByteArray("mine"));
    QCOMPARE(read(target + "/data/config.json"), QByteArray("{}"));
}

QTEST_GUILESS_MAIN(UpdateArchiveTest)
#include "update_archive_test.moc"
