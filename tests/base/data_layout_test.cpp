/*
 * Checks on real files below a temporary root how the data folders are chosen, created, migrated
 * and refreshed. A test lays down a starting tree with write_file, calls the layout functions,
 * then reads paths and file contents back from disk. Paths given to write_file are relative to
 * tmp.root(), and "base" there is the program folder unless a test builds its own. Choosing comes
 * before creating: pick_data_dir finds the data folder, user_base_for derives the base from it,
 * set_paths installs the outcome, and ensure_dirs works on what is installed. XDG_DATA_HOME and
 * HOME belong to the whole process, so a changed value lasts into later tests until it is undone.
 */
#include "base/app_paths.h"
#include "base/data_layout.h"
#include "config/config.h"
#include "support/fake_clock.h"
#include "support/stored_config.h"
#include "support/temp_data_dir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace velmora;
using velmora::testing::FakeClock;
using velmora::testing::TempDataDir;

namespace {
// The time is rendered in local time and cut to whole seconds, so two moves within the same second
// get the same stamp and need a counter to stay apart.
QString stamp_at(qint64 wall_ms) {
    return QDateTime::fromMSecsSinceEpoch(wall_ms).toString("yyyyMMdd_HHmmss");
}
// An unreadable or missing file gives an empty array. The expected contents in these tests are
// non-empty, so a file that was not moved or copied fails the comparison.
QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

class DataLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void first_start_creates_layout_and_defaults();
    void old_layout_is_migrated();
    void time_stamped_names_with_counter();
    void merge_keeps_both_and_leaves_unmovable_entries();
    void unwritable_data_folder_falls_back();
    void user_data_root_prefers_xdg_over_home();
    void read_only_program_folder_uses_the_user_folder();
    void packaged_sounds_are_refreshed();
    void unpackaged_run_copies_nothing();
};

// The folders come from prepare_data_layout; the config file is checked after the loaded settings
// have also been stored, so both steps belong to a first start.
void DataLayoutTest::first_start_creates_layout_and_defaults() {
    TempDataDir tmp;
    prepare_data_layout();
    replace_stored(load_cfg());
    for (const QString& d : {tmp.paths().DATA_DIR, tmp.paths().DATA_DEBUG_DIR,
                             tmp.paths().DATA_CACHE_DIR, tmp.paths().DATA_BACKUP_DIR,
                             tmp.paths().ICON_DIR, tmp.paths().SOUND_DIR})
        QVERIFY2(QFileInfo(d).isDir(), qPrintable(d));
    QVERIFY(QFileInfo(tmp.paths().CFG_PATH).isFile());
}

// Covers the three kinds of move: whole folders (tts_cache, identity_debug with its subfolder),
// loose logs into the debug folder, and spare copies or old images into the backup folder. The
// emptied source folders must disappear too, not just their contents.
void DataLayoutTest::old_layout_is_migrated() {
    TempDataDir tmp;
    const QString data = tmp.paths().DATA_DIR;
    tmp.write_file("base/data/tts_cache/tts_1.mp3", "a");
    tmp.write_file("base/data/identity_debug/x/dump.png", "b");
    tmp.write_file("base/data/crash.log", "c");
    tmp.write_file("base/data/chat_mode_debug.log", "d");
    tmp.write_file("base/data/config.json.bak", "{}");
    // A name with blanks and Korean letters checks that stray copies of a config are recognised
    // and moved without damage to the name.
    tmp.write_file("base/data/status_config - 복사본.json", "{}");
    tmp.write_file("base/data/_chk_checked.png", "e");
    prepare_data_layout();
    QCOMPARE(bytes_of(tmp.paths().TTS_CACHE_DIR + "/tts_1.mp3"), QByteArray("a"));
    QCOMPARE(bytes_of(tmp.paths().DATA_DEBUG_DIR + "/identity/x/dump.png"), QByteArray("b"));
    QCOMPARE(bytes_of(tmp.paths().DATA_DEBUG_DIR + "/crash.log"), QByteArray("c"));
    QCOMPARE(bytes_of(tmp.paths().DATA_DEBUG_DIR + "/chat_mode_debug.log"), QByteArray("d"));
    QVERIFY(QFileInfo(tmp.paths().DATA_BACKUP_DIR + "/config.json.bak").isFile());
    QVERIFY(QFileInfo(tmp.paths().DATA_BACKUP_DIR + "/status_config - 복사본.json").isFile());
    QVERIFY(QFileInfo(tmp.paths().DATA_BACKUP_DIR + "/legacy_ui_assets/_chk_checked.png").isFile());
    QVERIFY(!QFileInfo::exists(data + "/tts_cache"));
    QVERIFY(!QFileInfo::exists(data + "/identity_debug"));
    QVERIFY(!QFileInfo::exists(data + "/crash.log"));
}

// An occupied name is never overwritten: the newcomer gets the stamp before its last extension,
// and a counter from 2 upwards if that name is taken as well. So config.json.bak becomes
// config.json_<stamp>.bak, then config.json_<stamp>_2.bak, then config.json_<stamp>_3.bak.
void DataLayoutTest::time_stamped_names_with_counter() {
    TempDataDir tmp;
    FakeClock clock;
    // Computed once for the whole test: the fake clock is not advanced, so the three migrations
    // below collide on one stamp.
    const QString stamp = stamp_at(clock.wall());
    const QString backup = tmp.paths().DATA_BACKUP_DIR;
    tmp.write_file("base/data/backup/config.json.bak", "old");
    tmp.write_file("base/data/config.json.bak", "first");
    prepare_data_layout();
    QCOMPARE(bytes_of(backup + "/config.json.bak"), QByteArray("old"));
    QCOMPARE(bytes_of(backup + "/config.json_" + stamp + ".bak"), QByteArray("first"));
    tmp.write_file("base/data/config.json.bak", "second");  // same second
    prepare_data_layout();
    QCOMPARE(bytes_of(backup + "/config.json_" + stamp + "_2.bak"), QByteArray("second"));
    tmp.write_file("base/data/config.json.bak", "third");
    prepare_data_layout();
    QCOMPARE(bytes_of(backup + "/config.json_" + stamp + "_3.bak"), QByteArray("third"));
    // A name without an extension gets the stamp at its end.
    tmp.write_file("base/data/backup/plain", "x");
    // The function is asked for a name only; "plain" already exists in the backup folder, which is
    // what forces the stamped answer.
    QCOMPARE(unique_dest_path(backup + "/plain"), backup + "/plain_" + stamp);
}

// On a clash the file already at the destination keeps its name and the incoming one is stamped,
// so neither content is lost. Subfolders are merged along with their files.
void DataLayoutTest::merge_keeps_both_and_leaves_unmovable_entries() {
    TempDataDir tmp;
    FakeClock clock;
    const QString src = tmp.root() + "/legacy";
    const QString dst = tmp.root() + "/dest";
    tmp.write_file("legacy/a.txt", "new");
    tmp.write_file("legacy/sub/b.txt", "b");
    tmp.write_file("dest/a.txt", "existing");
    // The first argument is the target and the second the link. The target does not exist, which
    // gives an entry that is listed in the folder but cannot be moved like a file.
    QVERIFY(QFile::link(tmp.root() + "/nowhere", src + "/dangling"));
    merge_dir_if_exists(src, dst);
    QCOMPARE(bytes_of(dst + "/a.txt"), QByteArray("existing"));
    QCOMPARE(bytes_of(dst + "/a_" + stamp_at(clock.wall()) + ".txt"), QByteArray("new"));
    QCOMPARE(bytes_of(dst + "/sub/b.txt"), QByteArray("b"));
    QVERIFY(QFileInfo(src).isDir());  // the link could not be moved: the folder stays
    QVERIFY(QFileInfo(src + "/dangling").isSymLink());
    // A subfolder that was emptied is removed even though its parent has to stay for the link.
    QVERIFY(!QFileInfo::exists(src + "/sub"));
    move_file_if_exists(src + "/missing.txt", dst);  // nothing to move: no error
}

void DataLayoutTest::unwritable_data_folder_falls_back() {
    TempDataDir tmp;
    // A file named "data" keeps the folder from being created.
    const QString base = tmp.root() + "/prog";
    QDir().mkpath(base);
    tmp.write_file("prog/data", "in the way");
    const QString xdg = tmp.root() + "/xdg";
    qputenv("XDG_DATA_HOME", xdg.toUtf8());
    const QString picked = pick_data_dir(base);
    // The variable is cleared before the first check because a failing QCOMPARE returns from the
    // function at once and would leave it set for later tests.
    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(picked, xdg + "/Velmora/data");
    // The base is the parent of the data folder that was picked, so icons and sounds follow the
    // data into the user folder instead of staying with the program.
    QCOMPARE(user_base_for(base, picked), xdg + "/Velmora");
    QVERIFY(QFileInfo(picked).isDir());
    // Trying whether a folder can be written must not leave this file behind.
    QVERIFY(!QFileInfo::exists(picked + "/.__write_test__"));
}

void DataLayoutTest::user_data_root_prefers_xdg_over_home() {
    TempDataDir tmp;
    const QString base = tmp.root() + "/prog";
    QDir().mkpath(base);
    // With a writable program folder the data stays beside the program, and the base is then the
    // program folder itself.
    QCOMPARE(pick_data_dir(base), base + "/data");
    QCOMPARE(user_base_for(base, base + "/data"), base);
    QVERIFY(!QFileInfo::exists(base + "/data/.__write_test__"));

    // Kept so that the real value can be put back at the end; the tests after this one run in the
    // same process.
    const QByteArray old_home = qgetenv("HOME");
    qputenv("HOME", (tmp.root() + "/home").toUtf8());
    // Unset, empty and relative values all fall back to ~/.local/share.
    for (const char* xdg : {"", "relative/share"}) {
        qputenv("XDG_DATA_HOME", xdg);
        QCOMPARE(user_data_root(), tmp.root() + "/home/.local/share");
    }
    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(user_data_root(), tmp.root() + "/home/.local/share");
    qputenv("XDG_DATA_HOME", (tmp.root() + "/xdg").toUtf8());
    QCOMPARE(user_data_root(), tmp.root() + "/xdg");
    qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", old_home);
}

void DataLayoutTest::read_only_program_folder_uses_the_user_folder() {
    TempDataDir tmp(true);
    // An installed program: the folder holds the executable's icons and the
    // resources, and its data folder cannot be made (a file stands in the way,
    // which stops root as well as a user without write access).
    tmp.write_file("inst/icons/npc.png", "npc");
    tmp.write_file("inst/resources/sounds/bell.wav", "bell");
    tmp.write_file("inst/data", "read-only stand-in");
    const QString inst = tmp.root() + "/inst";
    // The expected user base is the XDG root plus the program's own folder, from which data, icons
    // and sounds all branch off.
    const QString user = tmp.root() + "/xdg/Velmora";
    qputenv("XDG_DATA_HOME", (tmp.root() + "/xdg").toUtf8());
    const QString data = pick_data_dir(inst);
    qunsetenv("XDG_DATA_HOME");
    // The paths are installed by hand because the folders under test are "inst" and "xdg", not the
    // "base" of the temporary folder. This must precede ensure_dirs, which takes its folders from
    // the installed paths.
    set_paths(make_app_paths(inst, inst + "/resources", true, data, user_base_for(inst, data)));
    // Written before ensure_dirs runs, so the check further down shows that copying the shipped
    // icons into this folder leaves a user's own icon alone.
    tmp.write_file("xdg/Velmora/icons/mine.png", "mine");
    ensure_dirs();

    QCOMPARE(paths().DATA_DIR, user + "/data");
    QCOMPARE(paths().ICON_DIR, user + "/icons");
    QCOMPARE(paths().SOUND_DIR, user + "/sounds");
    QCOMPARE(bytes_of(user + "/sounds/bell.wav"), QByteArray("bell"));
    QCOMPARE(bytes_of(user + "/icons/npc.png"), QByteArray("npc"));
    QCOMPARE(bytes_of(user + "/icons/mine.png"), QByteArray("mine"));
    // Nothing may be written back into the program folder, neither a sound folder nor the user's
    // icon.
    QVERIFY(!QFileInfo::exists(inst + "/sounds"));
    QVERIFY(!QFileInfo::exists(inst + "/icons/mine.png"));
}

// A shipped sound replaces a file of the same name, even one the user has edited, while names that
// are not shipped are left as they are. To keep a changed sound, a user therefore needs a name of
// its own for it.
void DataLayoutTest::packaged_sounds_are_refreshed() {
    TempDataDir tmp(true);
    tmp.write_file("base/resources/sounds/bell.mp3", "shipped");
    tmp.write_file("base/resources/sounds/sub/ding.wav", "ding");
    tmp.write_file("base/sounds/bell.mp3", "user edited");
    tmp.write_file("base/sounds/my.mp3", "mine");
    ensure_dirs();
    const QString sounds = tmp.paths().SOUND_DIR;
    QCOMPARE(bytes_of(sounds + "/bell.mp3"), QByteArray("shipped"));
    QCOMPARE(bytes_of(sounds + "/sub/ding.wav"), QByteArray("ding"));
    QCOMPARE(bytes_of(sounds + "/my.mp3"), QByteArray("mine"));
    // The copy carries the modification time of its source rather than the time of copying.
    QCOMPARE(QFileInfo(sounds + "/bell.mp3").lastModified(),
             QFileInfo(tmp.paths().RES_BASE + "/sounds/bell.mp3").lastModified());
    QVERIFY(QFileInfo(tmp.paths().ICON_DIR).isDir());
    QVERIFY(!QFileInfo::exists(tmp.paths().ICON_DIR + "/bell.mp3"));
}

void DataLayoutTest::unpackaged_run_copies_nothing() {
    // The same resource tree as in a packaged run, but with the flag off: the sound must not reach
    // the sound folder.
    TempDataDir tmp(false);
    tmp.write_file("base/resources/sounds/bell.mp3", "shipped");
    ensure_dirs();
    QVERIFY(!QFileInfo::exists(tmp.paths().SOUND_DIR + "/bell.mp3"));
}

// These tests need no window, so a core application is enough and they run without a display.
QTEST_GUILESS_MAIN(DataLayoutTest)
#include "data_layout_test.moc"
