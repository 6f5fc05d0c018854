// The game clients get their own affinity and priority back: when the run
// ends, and at the next start after a killed run; an ended client is skipped
// and an id now held by another process is left alone.
#include "core_buffer.h"
#include "fake_os.h"
#include "optimizer_helper/affinity_assigner.h"
#include "optimizer_helper/assigner_run.h"
#include "optimizer_helper/client_backups.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

using namespace velmora::optimizer;
using namespace velmora::optimizer::testing;

namespace {

constexpr int32_t IDLE = 0x40;
constexpr int32_t NORMAL = 0x20;
constexpr int32_t BELOW_NORMAL = 0x4000;
constexpr int32_t ABOVE_NORMAL = 0x8000;

struct Client {
    std::optional<uint64_t> mask;
    int32_t priority;
    bool operator==(const Client&) const = default;
};

struct Fixture {
    QTemporaryDir dir;
    FakeOs os;
    std::vector<std::string> log;

    Fixture() {
        // Two groups: CPUs 0-1 and 2-3.
        os.core_buffer = core_buffer({core({0, 1}, 1), core({2, 3}, 1)});
        os.power_supported = false;
        // Pinned and prioritised by the player, so a restore to defaults would show.
        add_client(10, 0b11110000, IDLE, 500);
        add_client(11, 0xFFFF, BELOW_NORMAL, 600);
    }
    void add_client(uint32_t pid, uint64_t mask, int32_t priority, uint64_t start) {
        FakeProcessState& p = os.processes[pid];
        p.exe_name = "Ragexe.exe";
        p.mask = mask;
        p.priority = priority;
        p.start_time = start;
    }
    Client client(uint32_t pid) const { return {os.processes.at(pid).mask, os.processes.at(pid).priority}; }
    std::filesystem::path backup_dir() const { return std::filesystem::path(dir.path().toStdString()) / "backup"; }
    std::filesystem::path clients_file() const { return ClientBackups(backup_dir()).path(); }
    AssignerPaths paths() const {
        AssignerPaths p = resolve_assigner_paths(std::filesystem::path(dir.path().toStdString()), "/x/y");
        create_assigner_folders(p);
        return p;
    }
    Logger logger() {
        return [this](const std::string& m) { log.push_back(m); };
    }
    bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
};

// An entry of a map, or nothing: a missing one fails the comparison, not the run.
template <typename Map>
std::optional<typename Map::mapped_type> entry(const Map& map, typename Map::key_type key) {
    const auto it = map.find(key);
    return it == map.end() ? std::nullopt : std::optional<typename Map::mapped_type>(it->second);
}

}  // namespace

class TestClientOriginals : public QObject {
    Q_OBJECT
private slots:
    void stop_gives_each_client_its_own_settings_back() {
        Fixture f;
        const Client first = f.client(10), second = f.client(11);
        const AssignerPaths paths = f.paths();
        int slept_ms = 0;
        std::optional<Client> first_tuned, second_tuned;
        bool backed_up = false;
        const int status = run_headless(f.os, paths, [&](int ms) {
            slept_ms += ms;
            if (slept_ms == POLL_INTERVAL_MS) {
                first_tuned = f.client(10);
                second_tuned = f.client(11);
                backed_up = std::filesystem::exists(f.clients_file());
                std::ofstream(paths.stop_file) << "stop";
            }
        }, f.logger());
        QCOMPARE(status, 0);
        // Changed by the first tick, with the originals on disk.
        QCOMPARE(first_tuned, std::optional<Client>(Client{0b11, ABOVE_NORMAL}));
        QCOMPARE(second_tuned, std::optional<Client>(Client{0b1100, ABOVE_NORMAL}));
        QVERIFY(backed_up);
        QCOMPARE(f.client(10), first);
        QCOMPARE(f.client(11), second);
        QVERIFY(f.logged("PID 10 원래 설정 복구"));
        QVERIFY(f.logged("PID 11 원래 설정 복구"));
        QVERIFY(!std::filesystem::exists(f.clients_file()));
    }

    // What the first look took stands: later ticks, which find the client
    // changed, never take the changed state for the original.
    void original_is_taken_once_per_process() {
        Fixture f;
        const Client first = f.client(10);
        AffinityAssigner a(f.os, f.backup_dir(), f.logger());
        a.tick();
        // A failed snapshot drops the assignment, but the client stays changed.
        f.os.snapshot_fails = true;
        a.tick();
        QVERIFY(a.assignments().empty());
        f.os.snapshot_fails = false;
        a.tick();
        QCOMPARE(entry(a.assignments(), 10), std::optional<int>(0));
        QCOMPARE(entry(a.clients().originals(), 10), (std::optional<ClientOriginal>({500, {{4, 5, 6, 7}, IDLE}})));
        QVERIFY(a.restore_clients());
        QCOMPARE(f.client(10), first);
    }

    // Ended: forgotten at the next tick, in memory and on disk; a later
    // process with the same id is a new client with its own original.
    void ended_client_is_forgotten_and_its_id_taken_afresh() {
        Fixture f;
        AffinityAssigner a(f.os, f.backup_dir(), f.logger());
        a.tick();
        f.os.processes.erase(11);
        a.tick();
        QVERIFY(!a.clients().originals().count(11));
        QVERIFY(!ClientBackups(f.backup_dir()).read().count(11));
        QVERIFY(ClientBackups(f.backup_dir()).read().count(10));

        f.add_client(11, 0b1, NORMAL, 900);
        a.tick();
        QCOMPARE(entry(a.clients().originals(), 11), (std::optional<ClientOriginal>({900, {{0}, NORMAL}})));
        QCOMPARE(entry(ClientBackups(f.backup_dir()).read(), 11), entry(a.clients().originals(), 11));
        QCOMPARE(f.client(11), (Client{0b1100, ABOVE_NORMAL}));
        QVERIFY(a.restore_clients());
        QCOMPARE(f.client(11), (Client{0b1, NORMAL}));
    }

    // At the stop and at the recovery: a client that has ended is skipped
    // (also one something still holds open), and one whose id now names
    // another process is not touched.
    void restore_skips_ended_clients_and_reused_ids() {
        Fixture f;
        f.add_client(12, 0b1, NORMAL, 700);
        {
            AffinityAssigner killed(f.os, f.backup_dir(), {});
            killed.tick();
        }  // dropped without a restore, as a kill leaves it
        f.os.processes.erase(10);
        f.add_client(11, 0b1100, ABOVE_NORMAL, 601);  // another process under the old id
        f.os.processes.at(12).ended = true;
        const Client other = f.client(11), held = f.client(12);
        AffinityAssigner next(f.os, f.backup_dir(), f.logger());
        QCOMPARE(f.client(11), other);
        QCOMPARE(f.client(12), held);
        QCOMPARE(f.os.processes.at(11).restores + f.os.processes.at(12).restores, 0);
        QCOMPARE(f.log, (std::vector<std::string>{"이전 강제종료 클라이언트 복구 시작", "PID 10 종료됨: 복구 건너뜀",
                                                  "PID 11 다른 프로세스: 복구 건너뜀", "PID 12 종료됨: 복구 건너뜀",
                                                  "이전 강제종료 클라이언트 복구 완료"}));
        QVERIFY(!std::filesystem::exists(f.clients_file()));
    }

    // A kill at any step of a run (each read, each write, each backup) leaves
    // what the next run gives back exactly.
    void kill_at_every_step_is_recovered() {
        int completed_at = -1;
        for (int budget = 0; budget < 200 && completed_at < 0; ++budget) {
            Fixture f;
            const Client first = f.client(10), second = f.client(11);
            bool killed = false;
            try {
                AffinityAssigner run(f.os, f.backup_dir(), {});
                f.os.operations_left = budget;
                run.tick();
                run.tick();
                completed_at = budget;
            } catch (const Killed&) {
                killed = true;
            }
            f.os.operations_left = -1;
            if (!killed) break;
            AffinityAssigner next(f.os, f.backup_dir(), {});
            QVERIFY2(f.client(10) == first && f.client(11) == second,
                     qPrintable(QStringLiteral("budget %1").arg(budget)));
            QVERIFY(!std::filesystem::exists(f.clients_file()));
        }
        QVERIFY(completed_at > 10);  // both ticks did run to their end at last
    }

    // A restore that fails keeps its original on disk; the next run takes
    // that, not the changed state it finds, and gives it back.
    void failed_restore_keeps_its_original() {
        Fixture f;
        const Client first = f.client(10);
        {
            AffinityAssigner a(f.os, f.backup_dir(), f.logger());
            a.tick();
            f.os.processes.at(10).restore_error = 5;
            QVERIFY(!a.restore_clients());
        }
        QVERIFY(f.logged("PID 10 원래 설정 복구 실패: err=5"));
        QCOMPARE(f.client(10), (Client{0b11, ABOVE_NORMAL}));
        QCOMPARE(entry(ClientBackups(f.backup_dir()).read(), 10), (std::optional<ClientOriginal>({500, {{4, 5, 6, 7}, IDLE}})));
        QVERIFY(!ClientBackups(f.backup_dir()).read().count(11));

        AffinityAssigner next(f.os, f.backup_dir(), f.logger());  // its recovery fails too
        QVERIFY(f.logged("이전 강제종료 클라이언트 복구 일부 실패: 백업 보관"));
        next.tick();
        f.os.processes.at(10).restore_error = 0;
        QVERIFY(next.restore_clients());
        QCOMPARE(f.client(10), first);
        QVERIFY(!std::filesystem::exists(f.clients_file()));
    }

    // Without its original a client would have no way back: it is left alone.
    void unreadable_original_leaves_the_client_alone() {
        Fixture f;
        f.os.processes.at(10).settings_unreadable = true;
        const Client first = f.client(10);
        AffinityAssigner a(f.os, f.backup_dir(), f.logger());
        a.tick();
        QVERIFY(f.logged("PID 10 배정 실패: 원래 설정 읽기 실패"));
        QVERIFY(!a.assignments().count(10));
        QCOMPARE(f.client(10), first);
        QCOMPARE(entry(a.assignments(), 11), std::optional<int>(0));  // the other one takes the free group
    }

    // The recovery pass alone (the program's start with the optimizer off).
    void recovery_pass_restores_clients() {
        Fixture f;
        const Client first = f.client(10);
        {
            AffinityAssigner killed(f.os, f.backup_dir(), {});
            killed.tick();
        }
        f.os.processes.at(11).restore_error = 5;
        QCOMPARE(run_recovery(f.os, f.paths()), 2);  // one restore failed: its backup is kept
        QCOMPARE(f.client(10), first);
        f.os.processes.at(11).restore_error = 0;
        QCOMPARE(run_recovery(f.os, f.paths()), 0);
        QCOMPARE(f.client(11), (Client{0xFFFF, BELOW_NORMAL}));
        QVERIFY(!std::filesystem::exists(f.clients_file()));
    }

    void backup_file_format() {
        const ClientBackup backup{{10, {500, {{4, 5, 70}, IDLE}}}, {4000000000u, {1, {{0}, -5}}}};
        const std::string text = ClientBackups::text(backup);
        QCOMPARE(QString::fromStdString(text).count("\n  \""), 2);  // indented by 2
        QVERIFY(text.find("\"10\": {\n    \"start_time\": 500,\n    \"cpus\": [\n") != std::string::npos);
        QCOMPARE(ClientBackups::parse(text), backup);
    }

    // The file is the user's to write: an entry of the wrong shape is refused
    // alone, and the good one beside it stands.
    void malformed_entries_are_refused_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("entry");
        const QString good = R"({"start_time": 5, "cpus": [1, 0], "priority": 32})";
        QTest::newRow("pid zero") << "0" << good;
        QTest::newRow("leading zero") << "012" << good;
        QTest::newRow("signed") << "-12" << good;
        QTest::newRow("blank") << " 12" << good;
        QTest::newRow("beyond 32 bits") << "4294967296" << good;
        QTest::newRow("not a number") << "abc" << good;
        QTest::newRow("not an object") << "12" << "[5, [0], 32]";
        QTest::newRow("no start time") << "12" << R"({"cpus": [0], "priority": 32})";
        QTest::newRow("negative start time") << "12" << R"({"start_time": -1, "cpus": [0], "priority": 32})";
        QTest::newRow("start time as text") << "12" << R"({"start_time": "5", "cpus": [0], "priority": 32})";
        QTest::newRow("no cpus") << "12" << R"({"start_time": 5, "cpus": [], "priority": 32})";
        QTest::newRow("negative cpu") << "12" << R"({"start_time": 5, "cpus": [-1], "priority": 32})";
        QTest::newRow("huge cpu") << "12" << R"({"start_time": 5, "cpus": [99999999], "priority": 32})";
        QTest::newRow("fractional cpu") << "12" << R"({"start_time": 5, "cpus": [1.5], "priority": 32})";
        QTest::newRow("no priority") << "12" << R"({"start_time": 5, "cpus": [0]})";
        QTest::newRow("priority as text") << "12" << R"({"start_time": 5, "cpus": [0], "priority": "32"})";
        QTest::newRow("priority beyond 32 bits") << "12" << R"({"start_time": 5, "cpus": [0], "priority": 4294967328})";
    }
    void malformed_entries_are_refused() {
        QFETCH(QString, key);
        QFETCH(QString, entry);
        const std::string text = "{\"7\": {\"start_time\": 5, \"cpus\": [3, 1, 3], \"priority\": -5}, \"" +
                                 key.toStdString() + "\": " + entry.toStdString() + "}";
        std::vector<std::string> refused;
        const ClientBackup backup = ClientBackups::parse(text, &refused);
        QCOMPARE(refused, std::vector<std::string>{key.toStdString()});
        QCOMPARE(backup, (ClientBackup{{7, {5, {{1, 3}, -5}}}}));
    }

    void refused_entries_are_logged_and_dropped_at_recovery() {
        Fixture f;
        std::filesystem::create_directories(f.backup_dir());
        std::ofstream(f.clients_file()) << R"({"10": {"start_time": 500, "cpus": [0], "priority": 32}, "x\n": 1})";
        AffinityAssigner a(f.os, f.backup_dir(), f.logger());
        QVERIFY(f.logged("클라이언트 백업 항목 거부: x?"));
        QVERIFY(f.logged("PID 10 원래 설정 복구"));
        QCOMPARE(f.client(10), (Client{0b1, NORMAL}));
        QVERIFY(!std::filesystem::exists(f.clients_file()));

        // Nothing usable at all: the damaged file is cleared away, nothing is touched.
        std::ofstream(f.clients_file()) << "{not json";
        f.log.clear();
        AffinityAssigner b(f.os, f.backup_dir(), f.logger());
        QVERIFY(f.log.empty());
        QVERIFY(!std::filesystem::exists(f.clients_file()));
    }
};

QTEST_GUILESS_MAIN(TestClientOriginals)
#include "test_client_originals.moc"
