// Group choice, the assignment tick and its log, texts, and the headless loop.
#include "core_buffer.h"
#include "fake_os.h"
#include "optimizer_helper/affinity_assigner.h"
#include "optimizer_helper/assigner_run.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

using namespace velmora::optimizer;
using namespace velmora::optimizer::testing;

namespace {

// Four groups: two fast SMT cores, then two packed pairs of efficient CPUs.
std::vector<uint8_t> four_groups() {
    return core_buffer({core({0, 1}, 1), core({2, 3}, 1), core({4}), core({5}), core({6}), core({7})});
}

struct Fixture {
    QTemporaryDir dir;
    FakeOs os;
    std::vector<std::string> log;
    std::filesystem::path backup_dir() const { return std::filesystem::path(dir.path().toStdString()) / "backup"; }
    Logger logger() {
        return [this](const std::string& m) { log.push_back(m); };
    }
    void add_client(uint32_t pid, const std::string& name = "Ragexe.exe") { os.processes[pid].exe_name = name; }
    bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
};

}  // namespace

class TestAffinityAssigner : public QObject {
    Q_OBJECT
private slots:
    void choice_order_with_busy_groups() {
        Fixture f;
        f.os.core_buffer = four_groups();
        f.os.power_supported = false;
        AffinityAssigner a(f.os, f.backup_dir(), f.logger());
        // Clients 10..13 fill the groups in order; 14 and 15 then go by load,
        // the faster kind of core first, then the lower index.
        for (uint32_t pid = 10; pid <= 15; ++pid) f.add_client(pid);
        a.tick();
        const std::map<uint32_t, int> expected{{10, 0}, {11, 1}, {12, 2}, {13, 3}, {14, 0}, {15, 1}};
        QCOMPARE(a.assignments(), expected);
        f.add_client(16);
        a.tick();
        QCOMPARE(a.assignments().at(16), 2);  // fast groups hold two, efficient ones one
        QCOMPARE(f.os.processes.at(16).mask, std::optional<uint64_t>(0b110000));
        QVERIFY(f.os.processes.at(16).priority_raised);
        QCOMPARE(a.get_group_loads(), (std::vector<int>{2, 2, 2, 1}));
    }

    void tick_log_and_freed_group() {
        Fixture f;
        f.os.core_buffer = four_groups();
        f.os.power_supported = false;
        AffinityAssigner a(f.os, f.backup_dir(), f.logger());
        f.add_client(300, "  RAGEXE.EXE ");
        f.add_client(200);
        f.add_client(250, "notepad.exe");
        a.tick();
        QVERIFY(f.logged("PID 200 -> 그룹1 [0,1] 배정"));
        QVERIFY(f.logged("PID 200 -> Above Normal 적용"));
        QVERIFY(f.logged("PID 300 -> 그룹2 [2,3] 배정"));
        QVERIFY(!f.os.processes.at(250).priority_raised);
        QCOMPARE(f.os.processes.at(250).affinity_writes, 0);
        QCOMPARE(QString::fromStdString(a.get_assignments_text()),
                 QStringLiteral("PID 200  -> 그룹1 [0,1]  (그룹 사용수 1)\nPID 300  -> 그룹2 [2,3]  (그룹 사용수 1)"));

        // The client that ends frees its group; the next new client takes it.
        f.os.processes.erase(200);
        f.add_client(400);
        f.log.clear();
        a.tick();
        QVERIFY(f.logged("PID 200 종료 -> 그룹1 해제"));
        QVERIFY(!a.assignments().count(200));
        QCOMPARE(a.assignments().at(400), 0);
        // The affinity is written once; later ticks only renew the priority.
        f.os.processes.at(300).priority_raised = false;
        a.tick();
        QCOMPARE(f.os.processes.at(300).affinity_writes, 1);
        QVERIFY(f.os.processes.at(300).priority_raised);
    }

    void apply_results() {
        Fixture f;
        // Group 1 lies wholly above CPU 63, group 2 is an ordinary pair.
        f.os.core_buffer = core_buffer({CoreSpec{{{1, 0b11}}, 1, 0}, core({0, 1})});
        f.os.power_supported = false;
        AffinityAssigner a(f.os, f.backup_dir(), f.logger());
        f.add_client(7);
        f.os.processes.at(7).mask = 0b11;
        QCOMPARE(a.apply_group_to_pid(7, 0).reason, std::string("mask=0"));
        const ApplyResult same = a.apply_group_to_pid(7, 1);
        QVERIFY(same.ok);
        QCOMPARE(same.reason, std::string("already-set"));
        QCOMPARE(f.os.processes.at(7).affinity_writes, 0);

        // In a tick the mask=0 group is chosen first and the client stays unassigned.
        a.tick();
        QVERIFY(f.logged("PID 7 배정 실패: mask=0"));
        QVERIFY(a.assignments().empty());

        f.os.processes.at(7).affinity_error = 5;
        f.os.processes.at(7).mask = 0b1;
        QCOMPARE(a.apply_group_to_pid(7, 1).reason, std::string("SetProcessAffinityMask 실패 (err=5)"));
        f.os.processes.at(7).priority_error = 5;
        QCOMPARE(a.apply_priority_to_pid(7).reason, std::string("SetPriorityClass 실패 (err=5)"));
        // A process gone between the snapshot and the open is reported, not assigned.
        QCOMPARE(a.apply_group_to_pid(99, 1).reason, std::string("OpenProcess 실패 (err=87)"));
    }

    void debug_privilege_retry_once_per_run() {
        Fixture f;
        f.os.core_buffer = four_groups();
        f.os.power_supported = false;
        AffinityAssigner a(f.os, f.backup_dir(), f.logger());
        f.add_client(1);
        f.os.processes.at(1).needs_debug_privilege = true;
        f.os.grant_debug_privilege = false;
        a.tick();
        QVERIFY(f.logged("PID 1 배정 실패: OpenProcess 실패 (err=5)"));
        a.tick();
        QCOMPARE(f.os.debug_privilege_attempts, 1);

        Fixture g;
        g.os.core_buffer = four_groups();
        g.os.power_supported = false;
        AffinityAssigner b(g.os, g.backup_dir(), g.logger());
        g.add_client(1);
        g.os.processes.at(1).needs_debug_privilege = true;
        b.tick();
        QCOMPARE(b.assignments().at(1), 0);
        QCOMPARE(g.os.debug_privilege_attempts, 1);
    }

    void failures_in_tick() {
        Fixture f;
        f.os.core_buffer = four_groups();
        f.os.power_supported = false;
        AffinityAssigner a(f.os, f.backup_dir(), f.logger());
        f.add_client(5);
        f.os.processes.at(5).priority_error = 5;
        a.tick();
        QVERIFY(f.logged("PID 5 -> 그룹1 [0,1] 배정"));
        QVERIFY(f.logged("PID 5 우선순위 적용 실패: SetPriorityClass 실패 (err=5)"));
        QVERIFY(f.logged("PID 5 우선순위 재적용 실패: SetPriorityClass 실패 (err=5)"));
        f.os.snapshot_fails = true;
        a.tick();
        QVERIFY(a.assignments().empty());
        QCOMPARE(QString::fromStdString(a.get_assignments_text()), QStringLiteral("(현재 배정 없음)"));
    }

    void describe_groups_text() {
        Fixture f;
        f.os.core_buffer = core_buffer({core({0, 1}, 1), core({2}), core({3})});
        f.os.power_supported = false;
        AffinityAssigner a(f.os, f.backup_dir(), f.logger());
        QCOMPARE(QString::fromStdString(a.describe_groups()),
                 QStringLiteral("그룹1: [0,1]  eff=1  src=physical-core\n그룹2: [2,3]  eff=0  src=packed-singletons"));
    }

    void headless_argument_matching_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("headless");
        QTest::newRow("plain") << QStringList{"--headless"} << true;
        QTest::newRow("capitals and blanks") << QStringList{"  --HEADLESS  "} << true;
        QTest::newRow("among others") << QStringList{"x", "--Headless"} << true;
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("prefix only") << QStringList{"--headless=1"} << false;
        QTest::newRow("single dash") << QStringList{"-headless"} << false;
    }
    void headless_argument_matching() {
        QFETCH(QStringList, args);
        QFETCH(bool, headless);
        std::vector<std::string> list;
        for (const QString& a : args) list.push_back(a.toStdString());
        QCOMPARE(has_headless_argument(list), headless);
    }

    void data_folder_resolution() {
        const std::filesystem::path prog = "/opt/v/optimizer_helper/ragexe_cpu_assigner";
        QCOMPARE(resolve_assigner_paths(std::nullopt, prog).data_dir, std::filesystem::path("/opt/v/data"));
        QCOMPARE(resolve_assigner_paths(std::filesystem::path(""), "/opt/v/tools/x").data_dir,
                 std::filesystem::path("/opt/v/tools/data"));
        const AssignerPaths p = resolve_assigner_paths(std::filesystem::path("/d"), prog);
        QCOMPARE(p.stop_file, std::filesystem::path("/d/cache/optimizer_helper.stop"));
        QCOMPARE(p.backup_dir, std::filesystem::path("/d/backup"));
    }

    void headless_loop_stops_on_a_new_stop_file() {
        QTemporaryDir dir;
        const AssignerPaths paths = resolve_assigner_paths(std::filesystem::path(dir.path().toStdString()), "/x/y");
        create_assigner_folders(paths);
        std::ofstream(paths.stop_file) << "stop";  // left from an earlier run
        FakeOs os;
        os.core_buffer = four_groups();
        os.processes[42].exe_name = "Ragexe.exe";
        int slept_ms = 0;
        const int status = run_headless(os, paths, [&](int ms) {
            QCOMPARE(ms, STOP_CHECK_MS);
            slept_ms += ms;
            // Two full waits, then a stop request a little into the third one.
            if (slept_ms == 2 * POLL_INTERVAL_MS + 300) std::ofstream(paths.stop_file) << "stop";
        });
        QCOMPARE(status, 0);
        // Seen at the next look, not at the end of the wait.
        QCOMPARE(slept_ms, 2 * POLL_INTERVAL_MS + 300);
        QVERIFY(!std::filesystem::exists(paths.stop_file));
        QVERIFY(os.processes.at(42).priority_raised);
        // Performance mode was undone on the way out: the original scheme is back.
        QCOMPARE(os.powercfg_calls.back(), (std::vector<std::string>{"/setactive", "381b4222-f694-41f0-9685-ff5bb260df2e"}));
        QVERIFY(!std::filesystem::exists(paths.backup_dir / "optimizer_power_backup.json"));
    }

    // The program that started the run is gone: the run puts the system back
    // and ends within one look, as a stop request would make it.
    void headless_loop_ends_when_its_starter_is_gone() {
        QTemporaryDir dir;
        const AssignerPaths paths = resolve_assigner_paths(std::filesystem::path(dir.path().toStdString()), "/x/y");
        create_assigner_folders(paths);
        FakeOs os;
        os.core_buffer = four_groups();
        int slept_ms = 0;
        bool parent_alive = true;
        std::vector<std::string> log;
        const int status = run_headless(
            os, paths,
            [&](int ms) {
                slept_ms += ms;
                if (slept_ms == 700) parent_alive = false;
            },
            [&](const std::string& m) { log.push_back(m); }, std::nullopt, [&] { return !parent_alive; });
        QCOMPARE(status, 0);
        QCOMPARE(slept_ms, 700);
        QCOMPARE(os.active_scheme, std::string("381b4222-f694-41f0-9685-ff5bb260df2e"));
        QVERIFY(!std::filesystem::exists(paths.backup_dir / "optimizer_power_backup.json"));
        QVERIFY(std::find(log.begin(), log.end(), "시작한 프로그램 종료 감지: 복구 후 종료") != log.end());
        QCOMPARE(log.back(), std::string("고성능 모드 OFF (원래 전원 프로필 복귀)"));
    }

    void stop_written_for_this_run_before_it_started() {
        QTemporaryDir dir;
        const AssignerPaths paths = resolve_assigner_paths(std::filesystem::path(dir.path().toStdString()), "/x/y");
        create_assigner_folders(paths);
        FakeOs os;
        os.core_buffer = four_groups();
        int ticks = 0;
        // Another run's request is stale and removed: this run ticks.
        std::ofstream(paths.stop_file) << "stop other-run";
        run_headless(os, paths, [&](int) {
            if (++ticks == 1) std::ofstream(paths.stop_file) << "stop";
        }, {}, std::string("run-1"));
        QCOMPARE(ticks, 1);  // one look into the first wait
        // Its own request, written before it got going, ends it at once.
        std::ofstream(paths.stop_file) << "stop run-2";
        ticks = 0;
        QCOMPARE(run_headless(os, paths, [&](int) { ++ticks; }, {}, std::string("run-2")), 0);
        QCOMPARE(ticks, 0);
        QVERIFY(!std::filesystem::exists(paths.stop_file));
    }

    void undeletable_stop_file_does_not_stop_a_new_run() {
        QTemporaryDir dir;
        const AssignerPaths paths = resolve_assigner_paths(std::filesystem::path(dir.path().toStdString()), "/x/y");
        create_assigner_folders(paths);
        // A folder with content in the stop file's place cannot be deleted.
        std::filesystem::create_directories(paths.stop_file / "locked");
        const auto old_time = std::filesystem::last_write_time(paths.stop_file) - std::chrono::hours(1);
        std::filesystem::last_write_time(paths.stop_file, old_time);
        FakeOs os;
        os.core_buffer = four_groups();
        int ticks = 0;
        const int looks_per_wait = POLL_INTERVAL_MS / STOP_CHECK_MS;
        run_headless(os, paths, [&](int) {
            // A stop request written after the start is still obeyed.
            if (++ticks == 2 * looks_per_wait)
                std::filesystem::last_write_time(paths.stop_file, old_time + std::chrono::hours(2));
        });
        QCOMPARE(ticks, 2 * looks_per_wait);
    }

    void tick_failure_ends_with_failure_status_and_restores() {
        QTemporaryDir dir;
        const AssignerPaths paths = resolve_assigner_paths(std::filesystem::path(dir.path().toStdString()), "/x/y");
        create_assigner_folders(paths);
        FakeOs os;
        os.core_buffer = four_groups();
        int ticks = 0;
        const int status = run_headless(os, paths, [&](int) {
            if (++ticks == 1) os.snapshot_throws = true;  // the next tick fails unexpectedly
        });
        QCOMPARE(status, 1);
        QCOMPARE(ticks, POLL_INTERVAL_MS / STOP_CHECK_MS);
        QVERIFY(!std::filesystem::exists(paths.backup_dir / "optimizer_power_backup.json"));
    }
};

QTEST_GUILESS_MAIN(TestAffinityAssigner)
#include "test_affinity_assigner.moc"
