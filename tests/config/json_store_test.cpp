/*
 * Runs the JSON file functions against real files in a temporary data folder. write_json_atomic
 * goes through a temp file named path + ".tmp" and keeps the previous valid content as a .bak
 * file, which load_json_with_backup turns to when the main file does not parse. Failures arrive as
 * JsonFileError, and the failure tests also check that what was on disk before is still there.
 */
#include "config/config.h"
#include "config/json_store.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace velmora;
using velmora::testing::TempDataDir;

namespace {
// A file that cannot be opened gives empty bytes, so a missing file and an empty one look the same
// to the comparisons.
QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Writes raw bytes without going through write_json_atomic, so a test can plant invalid JSON and
// no backup is made of what was there.
void put(const QString& path, const QByteArray& b) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(b);
}
}  // namespace

class JsonStoreTest : public QObject {
    Q_OBJECT
private slots:
    void backup_holds_previous_valid_content();
    void broken_file_never_replaces_good_backup();
    void failing_write_keeps_old_file_and_removes_temp();
    void save_failure_reaches_caller_and_keeps_memory();
    void legacy_backup_beside_file_is_used();
    void neither_file_nor_backup_fails();
    void backup_path_falls_back_beside_file();
};

void JsonStoreTest::backup_holds_previous_valid_content() {
    TempDataDir tmp;
    const QString path = tmp.paths().DATA_DIR + "/x.json";
    write_json_atomic(path, Json{{"v", 1}});
    write_json_atomic(path, Json{{"v", 2}});
    write_json_atomic(path, Json{{"v", 3}});
    QCOMPARE(read_json_file(path)["v"].get<int>(), 3);
    // The backup moves on with each write: writing 3 keeps 2, and 1 is gone.
    QCOMPARE(read_json_file(data_backup_path_for(path))["v"].get<int>(), 2);
    QCOMPARE(data_backup_path_for(path), tmp.paths().DATA_BACKUP_DIR + "/x.json.bak");
    QVERIFY(!QFileInfo::exists(path + ".tmp"));
}

void JsonStoreTest::broken_file_never_replaces_good_backup() {
    TempDataDir tmp;
    const QString path = tmp.paths().DATA_DIR + "/x.json";
    write_json_atomic(path, Json{{"v", 1}});
    write_json_atomic(path, Json{{"v", 2}});  // backup: v=1
    put(path, "{broken");
    // This write finds "{broken" as the current content. It does not parse, so it is not copied
    // over the backup, which stays at 1 and not 2, because the 2 was overwritten by hand.
    write_json_atomic(path, Json{{"v", 3}});
    QCOMPARE(read_json_file(data_backup_path_for(path))["v"].get<int>(), 1);
    QCOMPARE(read_json_file(path)["v"].get<int>(), 3);
}

void JsonStoreTest::failing_write_keeps_old_file_and_removes_temp() {
    TempDataDir tmp;
    const QString dir = tmp.paths().DATA_DIR + "/ro";
    QDir().mkpath(dir);
    const QString path = dir + "/x.json";
    write_json_atomic(path, Json{{"v", 1}}, false);
    // A folder squatting on the temp name makes the temp write fail.
    QDir().mkpath(path + ".tmp");
    QVERIFY_THROWS_EXCEPTION(JsonFileError, write_json_atomic(path, Json{{"v", 2}}, false));
    QCOMPARE(read_json_file(path)["v"].get<int>(), 1);
    QDir(path + ".tmp").removeRecursively();

    // The destination cannot be replaced (it is a non-empty folder): temp is cleaned up.
    const QString blocked = dir + "/blocked.json";
    QDir().mkpath(blocked + "/inner");
    // Here the temp file itself can be written and the failure comes only at the replace step, so
    // this covers the cleanup of a file that the call made.
    QVERIFY_THROWS_EXCEPTION(JsonFileError, write_json_atomic(blocked, Json{{"v", 2}}, false));
    QVERIFY(!QFileInfo::exists(blocked + ".tmp"));
    QVERIFY(QFileInfo(blocked).isDir());
}

void JsonStoreTest::save_failure_reaches_caller_and_keeps_memory() {
    TempDataDir tmp;
    // Loading comes first because it supplies the starting config, whose volume of 100 is what the
    // backup check at the end expects.
    CFG = load_cfg();
    const QByteArray before = bytes_of(tmp.paths().CFG_PATH);
    const QByteArray backup_before = bytes_of(tmp.paths().DATA_BACKUP_DIR + "/config.json.bak");
    QDir().mkpath(tmp.paths().CFG_PATH + ".tmp/inner");  // blocks the temp file
    CFG["volume"] = 7;
    QVERIFY_THROWS_EXCEPTION(JsonFileError, save_cfg(CFG));
    // Memory and disk now differ on purpose: CFG keeps the 7, so a later save can still carry it,
    // while the file keeps its old bytes.
    QCOMPARE(CFG["volume"].get<int>(), 7);
    QCOMPARE(bytes_of(tmp.paths().CFG_PATH), before);
    // The backup now holds the (unchanged) current file: still the last valid content.
    QCOMPARE(read_json_file(tmp.paths().DATA_BACKUP_DIR + "/config.json.bak")["volume"].get<int>(),
             100);
    Q_UNUSED(backup_before);
}

void JsonStoreTest::legacy_backup_beside_file_is_used() {
    TempDataDir tmp;
    const QString path = tmp.paths().DATA_DIR + "/y.json";
    put(path, "nope");
    // This backup sits next to the file, not in DATA_BACKUP_DIR where new backups go.
    put(path + ".bak", R"({"legacy": true})");
    const Json v = load_json_with_backup(path);
    QCOMPARE(v["legacy"].get<bool>(), true);
    // Loading also repairs: the file that held "nope" now holds the content of the backup.
    QCOMPARE(read_json_file(path)["legacy"].get<bool>(), true);
}

void JsonStoreTest::neither_file_nor_backup_fails() {
    TempDataDir tmp;
    const QString path = tmp.paths().DATA_DIR + "/z.json";
    put(path, "nope");
    QVERIFY_THROWS_EXCEPTION(JsonFileError, load_json_with_backup(path));
    // With nothing to restore, the broken bytes stay as they were and no default content is
    // written over them.
    QCOMPARE(bytes_of(path), QByteArray("nope"));
}

void JsonStoreTest::backup_path_falls_back_beside_file() {
    TempDataDir tmp;
    // A file where the backup folder should be keeps the folder from being made.
    QDir(tmp.paths().DATA_BACKUP_DIR).removeRecursively();
    // The folder has to be gone before this, since a file cannot be created under the name of an
    // existing folder.
    put(tmp.paths().DATA_BACKUP_DIR, "file");
    const QString path = tmp.paths().DATA_DIR + "/w.json";
    QCOMPARE(data_backup_path_for(path), path + ".bak");
}

QTEST_GUILESS_MAIN(JsonStoreTest)
#include "json_store_test.moc"
