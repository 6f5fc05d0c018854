// The Linux backend: topology from a fake sysfs, real processes pinned on
// every thread, and the power profile through a stand-in tool.
#include "optimizer_helper/affinity_assigner.h"
#include "optimizer_helper/assigner_run.h"
#include "optimizer_helper/client_backups.h"
#include "optimizer_helper/linux/linux_os.h"
#include "optimizer_helper/linux/sysfs_topology.h"
#include "optimizer_helper/system_tuning.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sched.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>

using namespace velmora::optimizer;
using namespace velmora::optimizer::linux_os;

namespace {

void write(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// cpuN/topology/thread_siblings_list for each CPU, plus optional extras.
void make_sysfs(const QString& root, const QMap<int, QByteArray>& siblings) {
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        write(QStringLiteral("%1/devices/system/cpu/cpu%2/topology/thread_siblings_list").arg(root).arg(it.key()),
              it.value() + "\n");
    }
}

// Only the given processes are visible, so clients of other tests on this machine stay out.
class OnlyThese : public LinuxOs {
public:
    OnlyThese(Options o, std::vector<uint32_t> pids) : LinuxOs(std::move(o)), pids_(std::move(pids)) {}
    std::optional<std::vector<ProcessEntry>> list_processes() override {
        auto all = LinuxOs::list_processes();
        if (!all) return all;
        std::vector<ProcessEntry> mine;
        for (const ProcessEntry& p : *all) {
            if (std::find(pids_.begin(), pids_.end(), p.pid) != pids_.end()) mine.push_back(p);
        }
        return mine;
    }

private:
    std::vector<uint32_t> pids_;
};

// Cpus_allowed_list of every thread of a process.
QStringList allowed_lists(qint64 pid) {
    QStringList lists;
    for (const QString& tid : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/%1/task/%2/status").arg(pid).arg(tid));
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("Cpus_allowed_list:")) lists << QString::fromLatin1(line.mid(18).trimmed());
        }
    }
    return lists;
}

QByteArray read_trimmed(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

QString stand_in_path() { return QStringLiteral(VELMORA_STAND_IN_RAGEXE); }

// The CPUs this test may use: the machine's, as taskset or a container narrows them.
std::vector<int> own_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return {};
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &set)) cpus.push_back(c);
    }
    return cpus;
}

QStringList thread_ids(qint64 pid) {
    return QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// How each thread of a process is now: its CPUs and nice value.
struct ThreadState {
    std::vector<int> cpus;
    int nice = 0;
    bool operator==(const ThreadState&) const = default;
};
std::vector<ThreadState> thread_states(qint64 pid) {
    std::vector<ThreadState> states;
    for (const QString& tid : thread_ids(pid)) {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(pid_t(tid.toInt()), sizeof set, &set) != 0) continue;
        ThreadState t;
        for (int c = 0; c < CPU_SETSIZE; ++c) {
            if (CPU_ISSET(c, &set)) t.cpus.push_back(c);
        }
        errno = 0;
        t.nice = getpriority(PRIO_PROCESS, id_t(tid.toInt()));
        states.push_back(t);
    }
    return states;
}

// The stand-in under a name no assigner looks for: assigners that other tests
// on this machine run leave it alone. ClientsByPid names it the game.
QString unlisted_stand_in() {
    static QTemporaryDir dir;
    const QString link = dir.path() + "/game-stand-in";
    if (!QFileInfo::exists(link)) QFile::link(stand_in_path(), link);
    return link;
}

// The given processes, as game clients, and nothing else.
class ClientsByPid : public LinuxOs {
public:
    ClientsByPid(Options o, std::vector<uint32_t> pids) : LinuxOs(std::move(o)), pids_(std::move(pids)) {}
    std::optional<std::vector<ProcessEntry>> list_processes() override {
        std::vector<ProcessEntry> clients;
        for (uint32_t pid : pids_) {
            if (QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid))) clients.push_back({pid, "Ragexe.exe"});
        }
        return clients;
    }

private:
    std::vector<uint32_t> pids_;
};

// A stand-in client with all four threads up, set to `state` as a player's own
// pinning and nice value would have it.
bool start_client(QProcess& p, const ThreadState& state) {
    p.start(unlisted_stand_in(), {});
    if (!p.waitForStarted(10000)) return false;
    if (!QTest::qWaitFor([&] { return thread_ids(p.processId()).size() == 4; }, 10000)) return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : state.cpus) CPU_SET(c, &set);
    for (const QString& tid : thread_ids(p.processId())) {
        if (sched_setaffinity(pid_t(tid.toInt()), sizeof set, &set) != 0) return false;
        if (setpriority(PRIO_PROCESS, id_t(tid.toInt()), state.nice) != 0) return false;
    }
    return thread_states(p.processId()) == std::vector<ThreadState>(4, state);
}

void end_client(QProcess& p) {
    p.kill();
    p.waitForFinished(5000);
}

// A player's own setting that differs from what the assigner gives: every
// allowed CPU but the first (the assigner's group), or that one alone on a
// one-CPU machine; a nice value above 0, which needs no privilege to set.
ThreadState players_own_setting() {
    std::vector<int> cpus = own_cpus();
    if (cpus.size() > 1) cpus.erase(cpus.begin());
    return {cpus, 4};
}

// A topology of one core, the first allowed CPU: the one group every client gets.
void make_one_core_sysfs(const QString& root) {
    const int cpu = own_cpus().front();
    make_sysfs(root, {{cpu, QByteArray::number(cpu)}});
}

}  // namespace

class TestLinuxBackend : public QObject {
    Q_OBJECT
private slots:
    void cpu_lists() {
        QCOMPARE(parse_cpu_list("0-3,8,10-11\n"), (std::vector<int>{0, 1, 2, 3, 8, 10, 11}));
        QCOMPARE(parse_cpu_list("5"), (std::vector<int>{5}));
        QCOMPARE(parse_cpu_list(""), std::vector<int>{});
        QCOMPARE(parse_cpu_list("x,2"), (std::vector<int>{2}));
        QCOMPARE(parse_cpu_list("1-y,-4,99999999999,6-7"), (std::vector<int>{6, 7}));
    }

    void hybrid_topology_from_sysfs() {
        QTemporaryDir dir;
        make_sysfs(dir.path(), {{0, "0-1"}, {1, "0-1"}, {2, "2-3"}, {3, "2-3"}, {4, "4"}, {5, "5"}, {6, "6"}, {7, "7"}});
        write(dir.path() + "/devices/system/cpu/cpu6/online", "0\n");  // offline
        write(dir.path() + "/devices/cpu_core/cpus", "0-3\n");
        write(dir.path() + "/devices/cpu_atom/cpus", "4-7\n");
        LinuxOs os({dir.path().toStdString(), "/proc", "no-such-power-tool", 1000});
        const std::vector<CpuGroup> groups = detect_processor_core_groups(os);
        const std::vector<CpuGroup> expected{{{0, 1}, 1, "physical-core"},
                                             {{2, 3}, 1, "physical-core"},
                                             {{4, 5}, 0, "packed-singletons"},
                                             {{7}, 0, "packed-singletons"}};
        QVERIFY(groups == expected);
        QCOMPARE(os.logical_processor_count(), 7u);
        // No CPUs at all: the pair fallback over the machine's count.
        QTemporaryDir empty;
        LinuxOs none({empty.path().toStdString(), "/proc", "no-such-power-tool", 1000});
        QCOMPARE(detect_processor_core_groups(none).front().source, std::string("fallback-pair"));
    }

    void two_clients_pinned_to_different_cpus() {
        // Two two-thread cores, each one CPU this test may run on and one that
        // this machine lacks: the kernel narrows each mask to the CPU that exists.
        const std::vector<int> usable = own_cpus();
        const int missing = get_nprocs_conf();
        if (usable.size() < 2) QSKIP("this test runs on a single CPU");
        if (missing + 1 >= 64) QSKIP("the masks hold 64 CPUs and this machine has them all");
        const int first_cpu = usable[0], second_cpu = usable[1];
        QTemporaryDir sysfs;
        make_sysfs(sysfs.path(), {{first_cpu, QByteArray::number(first_cpu) + "," + QByteArray::number(missing)},
                                  {second_cpu, QByteArray::number(second_cpu) + "," + QByteArray::number(missing + 1)}});
        QProcess a, b;
        for (QProcess* p : {&a, &b}) {
            p->start(stand_in_path(), {});
            QVERIFY(p->waitForStarted(10000));
        }
        QTRY_COMPARE_WITH_TIMEOUT(allowed_lists(a.processId()).size(), 4, 10000);  // main + 3 threads
        QTRY_COMPARE_WITH_TIMEOUT(allowed_lists(b.processId()).size(), 4, 10000);
        const std::vector<uint32_t> pids{uint32_t(a.processId()), uint32_t(b.processId())};

        LinuxOs plain({sysfs.path().toStdString(), "/proc", "no-such-power-tool", 1000});
        const auto all = plain.list_processes();
        QVERIFY(all);
        int named = 0;
        for (const ProcessEntry& p : *all) {
            if (std::find(pids.begin(), pids.end(), p.pid) != pids.end() && p.exe_name == "Ragexe.exe") ++named;
        }
        QCOMPARE(named, 2);

        QTemporaryDir data;
        OnlyThese os({sysfs.path().toStdString(), "/proc", "no-such-power-tool", 1000}, pids);
        std::vector<std::string> log;
        AffinityAssigner assigner(os, data.path().toStdString(), [&](const std::string& m) { log.push_back(m); });
        assigner.tick();
        QCOMPARE(assigner.assignments().size(), size_t(2));
        const QStringList on_first = allowed_lists(a.processId());
        const QStringList on_second = allowed_lists(b.processId());
        QCOMPARE(on_first, QStringList(4, QString::number(first_cpu)));
        QCOMPARE(on_second, QStringList(4, QString::number(second_cpu)));
        if (geteuid() == 0) {
            for (qint64 pid : {a.processId(), b.processId()}) {
                for (const QString& tid : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                    QCOMPARE(getpriority(PRIO_PROCESS, id_t(tid.toInt())), RAISED_NICE);
                }
            }
        }
        QVERIFY(std::find(log.begin(), log.end(), "전원 프로필 서비스 없음: 전원 설정 건너뜀") != log.end());
        QVERIFY(std::find(log.begin(), log.end(), "패핑 적용 대상 인터페이스 없음") != log.end());
        for (QProcess* p : {&a, &b}) {
            p->kill();
            p->waitForFinished(5000);
        }
        // Both ended: their groups are freed on the next tick.
        assigner.tick();
        QVERIFY(assigner.assignments().empty());
    }

    void power_profile_through_the_service_tool() {
        QTemporaryDir dir;
        const QString state = dir.path() + "/profile";
        const QString calls = dir.path() + "/calls";
        write(state, "balanced\n");
        const QString tool = dir.path() + "/powerprofilesctl";
        write(tool, QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\n"
                                   "if [ \"$1\" = get ]; then cat '%2'; exit 0; fi\n"
                                   "if [ \"$1\" = set ]; then echo \"$2\" > '%2'; exit 0; fi\nexit 1\n")
                        .arg(calls, state).toUtf8());
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        LinuxOs os({"/sys", "/proc", tool.toStdString(), 10000});
        std::vector<std::string> log;
        SystemTuning tuning(os, dir.path().toStdString() + "/backup", [&](const std::string& m) { log.push_back(m); });
        tuning.enable_performance_mode();
        QVERIFY(tuning.is_performance_on());
        QCOMPARE(tuning.previous_scheme(), std::optional<std::string>("balanced"));
        QCOMPARE(read_trimmed(state), QByteArray("performance"));
        tuning.disable_performance_mode();
        QCOMPARE(read_trimmed(state), QByteArray("balanced"));
        QCOMPARE(read_trimmed(calls), QByteArray("get\nget\nset performance\nset balanced"));
        QCOMPARE(log.back(), std::string("고성능 모드 OFF (원래 전원 프로필 복귀)"));

        // A tool that hangs is cut off and leaves the mode off.
        const QString slow = dir.path() + "/slowctl";
        write(slow, "#!/bin/sh\n[ \"$1\" = get ] && [ -e \"$0.ready\" ] && sleep 30\necho balanced\n");
        QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        LinuxOs hanging({"/sys", "/proc", slow.toStdString(), 300});
        QVERIFY(hanging.has_power_schemes());
        write(slow + ".ready", "");
        SystemTuning stuck(hanging, dir.path().toStdString() + "/backup2", [&](const std::string& m) { log.push_back(m); });
        stuck.enable_performance_mode();
        QVERIFY(!stuck.is_performance_on());
        QCOMPARE(log.back(), std::string("고성능 모드 ON 실패"));
    }
    // A service without the performance profile: "not offered", nothing to
    // switch, said once, and the tool is not run again on later ticks.
    void performance_profile_not_offered() {
        QTemporaryDir dir;
        const QString state = dir.path() + "/profile";
        const QString calls = dir.path() + "/calls";
        write(state, "balanced\n");
        const QString tool = dir.path() + "/powerprofilesctl";
        write(tool, QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\n"
                                   "if [ \"$1\" = get ]; then cat '%2'; exit 0; fi\n"
                                   "if [ \"$1\" = list ]; then printf '  power-saver:\\n    Driver: x\\n\\n* balanced:\\n'; exit 0; fi\n"
                                   "exit 1\n")
                        .arg(calls, state).toUtf8());
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        LinuxOs os({"/sys", "/proc", tool.toStdString(), 10000});
        QCOMPARE(os.high_performance_offered(), std::optional<bool>(false));
        std::vector<std::string> log;
        SystemTuning tuning(os, dir.path().toStdString() + "/backup", [&](const std::string& m) { log.push_back(m); });
        for (int tick = 0; tick < 4; ++tick) tuning.enable_performance_mode();
        QVERIFY(tuning.is_performance_on());
        QCOMPARE(std::count(log.begin(), log.end(), std::string("고성능 전원 프로필 없음: 전원 설정 건너뜀")), 1);
        QCOMPARE(read_trimmed(state), QByteArray("balanced"));
        QCOMPARE(read_trimmed(calls), QByteArray("list\nget\nget\nset performance\nlist"));
        QVERIFY(!QFile::exists(dir.path() + "/backup/optimizer_power_backup.json"));
    }

    // Stopped, the run gives every thread of every client its CPUs and nice
    // value back, as they were before the first tick.
    void clients_get_their_affinity_and_nice_back_after_stop() {
        QTemporaryDir sysfs, data;
        make_one_core_sysfs(sysfs.path());
        const ThreadState own = players_own_setting();
        QProcess a, b;
        QVERIFY(start_client(a, own));
        QVERIFY(start_client(b, own));
        ClientsByPid os({sysfs.path().toStdString(), "/proc", "no-such-power-tool", 1000},
                        {uint32_t(a.processId()), uint32_t(b.processId())});
        const AssignerPaths paths = resolve_assigner_paths(data.path().toStdString(), "/x/y");
        create_assigner_folders(paths);
        std::vector<ThreadState> tuned;
        int slept_ms = 0;
        std::vector<std::string> log;
        const int status = run_headless(os, paths, [&](int ms) {
            slept_ms += ms;
            if (slept_ms != POLL_INTERVAL_MS) return;
            tuned = thread_states(a.processId());
            std::ofstream(paths.stop_file) << "stop";
        }, [&](const std::string& m) { log.push_back(m); });
        QCOMPARE(status, 0);
        const ThreadState pinned{{own_cpus().front()}, geteuid() == 0 ? RAISED_NICE : own.nice};
        QCOMPARE(tuned, std::vector<ThreadState>(4, pinned));
        QCOMPARE(thread_states(a.processId()), std::vector<ThreadState>(4, own));
        QCOMPARE(thread_states(b.processId()), std::vector<ThreadState>(4, own));
        QVERIFY(std::find(log.begin(), log.end(), "PID " + std::to_string(a.processId()) + " 원래 설정 복구") != log.end());
        QVERIFY(!QFile::exists(QString::fromStdString(ClientBackups(paths.backup_dir).path().string())));
        end_client(a);
        end_client(b);
    }

    // A run that ends without its restore (killed): the next start gives the
    // clients back; one that has ended meanwhile is skipped, and a live
    // process whose start does not match the backup's is not touched.
    void killed_run_is_given_back_at_the_next_start() {
        QTemporaryDir sysfs, data;
        make_one_core_sysfs(sysfs.path());
        const ThreadState own = players_own_setting();
        QProcess kept, ended, other;
        QVERIFY(start_client(kept, own));
        QVERIFY(start_client(ended, own));
        QVERIFY(start_client(other, own));
        const qint64 ended_pid = ended.processId();  // gone from QProcess once it ends
        const std::vector<uint32_t> pids{uint32_t(kept.processId()), uint32_t(ended_pid)};
        const std::filesystem::path backup_dir = std::filesystem::path(data.path().toStdString()) / "backup";
        {
            ClientsByPid os({sysfs.path().toStdString(), "/proc", "no-such-power-tool", 1000}, pids);
            AffinityAssigner killed(os, backup_dir, {});
            killed.tick();
            QCOMPARE(killed.assignments().size(), size_t(2));
        }
        const ThreadState pinned = thread_states(kept.processId()).front();
        QCOMPARE(pinned.cpus, std::vector<int>{own_cpus().front()});
        end_client(ended);
        // An entry whose id is now another process: this one started later.
        ClientBackups file(backup_dir);
        ClientBackup left = file.read();
        QCOMPARE(left.size(), size_t(2));
        LinuxOs os({sysfs.path().toStdString(), "/proc", "no-such-power-tool", 1000});
        const std::optional<uint64_t> other_start =
            os.open_process(uint32_t(other.processId()), PROCESS_QUERY_INFORMATION).process->start_time();
        QVERIFY(other_start);
        left[uint32_t(other.processId())] = {*other_start - 1, {{own_cpus().front()}, 0}};
        QVERIFY(file.write(left));

        std::vector<std::string> log;
        AffinityAssigner next(os, backup_dir, [&](const std::string& m) { log.push_back(m); });
        QCOMPARE(thread_states(kept.processId()), std::vector<ThreadState>(4, own));
        QCOMPARE(thread_states(other.processId()), std::vector<ThreadState>(4, own));
        auto has = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
        QVERIFY(has("PID " + std::to_string(kept.processId()) + " 원래 설정 복구"));
        QVERIFY(has("PID " + std::to_string(ended_pid) + " 종료됨: 복구 건너뜀"));
        QVERIFY(has("PID " + std::to_string(other.processId()) + " 다른 프로세스: 복구 건너뜀"));
        QVERIFY(!std::filesystem::exists(file.path()));
        end_client(kept);
        end_client(other);
    }

    // A client that has died but is not yet collected by its parent (a zombie)
    // has ended: its original is not put back on what is left of it.
    void uncollected_client_counts_as_ended() {
        const pid_t child = fork();
        if (child == 0) {
            pause();
            _exit(0);
        }
        QVERIFY(child > 0);
        LinuxOs os({"/sys", "/proc", "no-such-power-tool", 1000});
        OpenResult live = os.open_process(uint32_t(child), PROCESS_QUERY_INFORMATION);
        QVERIFY(live.process);
        QVERIFY(!live.process->has_ended());
        QVERIFY(live.process->start_time());
        ::kill(child, SIGKILL);
        QVERIFY(QTest::qWaitFor([&] { return live.process->has_ended(); }, 10000));
        QCOMPARE(os.open_process(uint32_t(child), PROCESS_QUERY_INFORMATION).process->has_ended(), true);
        waitpid(child, nullptr, 0);
        QVERIFY(live.process->has_ended());  // collected: gone altogether
    }
};

QTEST_GUILESS_MAIN(TestLinuxBackend)
#include "test_linux_backend.moc"
