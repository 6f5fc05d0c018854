// The background writer: order, newest content replacing a waiting one, the
// flush at exit, failures reported, readers seeing the newest content, and a
// process killed in the middle of a burst of saves leaving readable files.
#include "config/config.h"
#include "config/json_store.h"
#include "config/json_writer.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <condition_variable>
#include <mutex>
#include <vector>

using namespace velmora;
using velmora::testing::TempDataDir;

namespace {

// A write function that records what it is given and can hold the writer
// in the middle of a write until the test lets it go.
class GatedWrites {
public:
    JsonWriter::WriteFn fn() {
        return [this](const QString& path, const std::string& text, const QString&) {
            std::unique_lock lock(m_);
            ++started_;
            cv_.notify_all();
            cv_.wait(lock, [&] { return open_; });
            done_.push_back(QFileInfo(path).fileName() + "=" + QString::fromStdString(text));
            return std::string();
        };
    }
    void wait_started(int n) {
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return started_ >= n; });
    }
    void open() {
        std::lock_guard lock(m_);
        open_ = true;
        cv_.notify_all();
    }
    QStringList done() {
        std::lock_guard lock(m_);
        return done_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    int started_ = 0;
    bool open_ = false;
    QStringList done_;
};

QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class JsonWriterTest : public QObject {
    Q_OBJECT
private slots:
    void writes_in_order_and_newest_replaces_waiting_data();
    void waited_write_is_never_replaced();
    void stop_writes_everything_queued();
    void failed_write_is_reported();
    void failed_queued_config_save_is_reported();
    void readers_see_newest_content_and_backup();
    void sync_save_after_queued_saves_keeps_order();
    void kill_during_burst_leaves_readable_files();
};

void JsonWriterTest::writes_in_order_and_newest_replaces_waiting_data() {
    GatedWrites gate;
    JsonWriter w(gate.fn());
    w.submit("a.json", "1", {});
    gate.wait_started(1);  // "a=1" is being written; everything below waits
    w.submit("a.json", "2", {});
    w.submit("a.json", "3", {});
    w.submit("b.json", "1", {});
    w.submit("a.json", "4", {});
    w.submit("a.json", "5", {});
    gate.open();
    w.wait_idle();
    // a=2 gave way to a=3; b=1 stays between the two a writes, so a=3 is
    // written before it and a=5 after it.
    QCOMPARE(gate.done(), QStringList({"a.json=1", "a.json=3", "b.json=1", "a.json=5"}));
}

void JsonWriterTest::waited_write_is_never_replaced() {
    GatedWrites gate;
    JsonWriter w(gate.fn());
    w.submit("a.json", "1", {});
    gate.wait_started(1);
    w.submit("b.json", "1", {});
    std::string waited_error = "not done";
    std::thread caller([&] { waited_error = w.write_and_wait("a.json", "3", {}); });
    QTRY_COMPARE_WITH_TIMEOUT(w.queued(), 2, 30000);
    // A caller waits for exactly a=3: a later save lines up behind it.
    w.submit("a.json", "4", {});
    QCOMPARE(w.queued(), 3);
    gate.open();
    caller.join();
    w.wait_idle();
    QCOMPARE(waited_error, std::string());
    QCOMPARE(gate.done(), QStringList({"a.json=1", "b.json=1", "a.json=3", "a.json=4"}));
}

void JsonWriterTest::stop_writes_everything_queued() {
    QTemporaryDir dir;
    const QString path = dir.filePath("c.json");
    JsonWriter w;
    for (int i = 1; i <= 50; ++i) w.submit(path, "{\"v\": " + std::to_string(i) + "}", {});
    w.stop();  // what the program does on its way out
    QCOMPARE(bytes_of(path), QByteArray("{\"v\": 50}"));
    // A save after the writer stopped is written at once on the caller's thread.
    w.submit(path, "{\"v\": 51}", {});
    QCOMPARE(bytes_of(path), QByteArray("{\"v\": 51}"));
    QCOMPARE(w.failed_writes(), 0);
}

void JsonWriterTest::failed_write_is_reported() {
    QTemporaryDir dir;
    const QString path = dir.filePath("d.json");
    QDir().mkpath(path + ".tmp/inner");  // a folder where the temp file must go
    JsonWriter w;
    QStringList reported;
    std::mutex m;
    w.set_error_handler([&](const QString& p, const std::string& e) {
        std::lock_guard lock(m);
        reported << p + ": " + QString::fromStdString(e);
    });
    w.submit(path, "{}", {});
    w.wait_idle();
    QCOMPARE(w.failed_writes(), 1);
    QVERIFY(QString::fromStdString(w.last_error()).startsWith("cannot write " + path));
    QCOMPARE(reported.size(), 1);
    QVERIFY(reported.first().startsWith(path));
    // The caller that waits gets the error itself.
    QVERIFY(!w.write_and_wait(path, "{}", {}).empty());
    QCOMPARE(w.failed_writes(), 1);
    QVERIFY(!QFileInfo(path).isFile());
}

void JsonWriterTest::failed_queued_config_save_is_reported() {
    TempDataDir tmp;
    CFG = load_cfg();
    const QByteArray before = bytes_of(tmp.paths().CFG_PATH);
    const int failed_before = json_writer().failed_writes();
    QDir().mkpath(tmp.paths().CFG_PATH + ".tmp/inner");
    CFG["volume"] = 7;
    QVERIFY(save_cfg_logged(CFG));  // queued: the handler goes on at once
    wait_for_cfg_writes();
    QCOMPARE(json_writer().failed_writes(), failed_before + 1);
    QVERIFY(QString::fromStdString(json_writer().last_error()).contains(tmp.paths().CFG_PATH));
    QCOMPARE(bytes_of(tmp.paths().CFG_PATH), before);
    QCOMPARE(CFG["volume"].get<int>(), 7);
    // Once the disk takes writes again, the next save carries the change.
    QDir(tmp.paths().CFG_PATH + ".tmp").removeRecursively();
    save_cfg_logged(CFG);
    QCOMPARE(read_json_file(tmp.paths().CFG_PATH)["volume"].get<int>(), 7);
}

void JsonWriterTest::readers_see_newest_content_and_backup() {
    TempDataDir tmp;
    CFG = load_cfg();
    for (int v = 1; v <= 30; ++v) {
        CFG["volume"] = v;
        save_cfg_logged(CFG);
    }
    // No explicit wait: reading the file back waits for the queued writes.
    QCOMPARE(read_json_file(tmp.paths().CFG_PATH)["volume"].get<int>(), 30);
    const int backed_up =
        read_json_file(data_backup_path_for(tmp.paths().CFG_PATH))["volume"].get<int>();
    QVERIFY2(backed_up != 30, qPrintable(QString::number(backed_up)));  // an older content
    QCOMPARE(load_json_with_backup(tmp.paths().CFG_PATH)["volume"].get<int>(), 30);
}

void JsonWriterTest::sync_save_after_queued_saves_keeps_order() {
    TempDataDir tmp;
    CFG = load_cfg();
    CFG["volume"] = 11;
    save_cfg_logged(CFG);
    Json other = CFG;
    other["volume"] = 12;
    save_cfg(other);  // waits; nothing older may land after it
    wait_for_cfg_writes();
    QCOMPARE(bytes_of(tmp.paths().CFG_PATH).contains("\"volume\": 12"), true);
    // The queued 11 was either written first or replaced while it waited.
    const int backed_up =
        read_json_file(data_backup_path_for(tmp.paths().CFG_PATH))["volume"].get<int>();
    QVERIFY2(backed_up == 11 || backed_up == 100, qPrintable(QString::number(backed_up)));
}

void JsonWriterTest::kill_during_burst_leaves_readable_files() {
    // Each round kills the writer process after a different number of saves,
    // so the kill lands in different steps of the write (temp file, flush,
    // rename, backup copy).
    for (int round = 0; round < 12; ++round) {
        QTemporaryDir dir;
        const QString base = dir.filePath("base");
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(CONFIG_BURST_WRITER, {base});
        QVERIFY(child.waitForStarted(30000));
        const int kill_after = 1 + round * 37;
        int seen = -1;
        while (seen < kill_after && child.state() == QProcess::Running) {
            if (!child.canReadLine() && !child.waitForReadyRead(30000)) break;
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                seen = line == "ready" ? 0 : line.toInt();
            }
        }
        QVERIFY2(seen >= kill_after, qPrintable(QString("round %1 saw %2").arg(round).arg(seen)));
        child.kill();  // SIGKILL: no exit handlers, no flush
        QVERIFY(child.waitForFinished(30000));

        const QString cfg_path = base + "/data/config.json";
        const Json saved = Json::parse(bytes_of(cfg_path).toStdString(), nullptr, false);
        QVERIFY2(saved.is_object() && saved["fixed_buffs"].size() == 100,
                 qPrintable(QString("round %1: config.json unreadable").arg(round)));
        const QString backup = base + "/data/backup/config.json.bak";
        if (QFileInfo::exists(backup)) {
            const Json b = Json::parse(bytes_of(backup).toStdString(), nullptr, false);
            QVERIFY2(b.is_object(), qPrintable(QString("round %1: backup unreadable").arg(round)));
        }
    }
}

QTEST_GUILESS_MAIN(JsonWriterTest)
#include "json_writer_test.moc"
