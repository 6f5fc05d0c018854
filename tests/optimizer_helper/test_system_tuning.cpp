// Performance mode: power scheme, fast-ping registry values, crash-safe
// backups and the recovery after a killed run.
#include "fake_os.h"
#include "optimizer_helper/affinity_assigner.h"
#include "optimizer_helper/power_scheme.h"
#include "optimizer_helper/system_tuning.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

using namespace velmora::optimizer;
using namespace velmora::optimizer::testing;

namespace {

const std::string ORIGINAL_SCHEME = "381b4222-f694-41f0-9685-ff5bb260df2e";

struct Fixture {
    QTemporaryDir dir;
    FakeOs os;
    std::vector<std::string> log;

    Fixture() {
        os.add_interface("{A}", {{"DhcpIPAddress", sz("192.168.0.5")}, {"TCPNoDelay", dword(0)}});
        os.add_interface("{B}", {{"DhcpIPAddress", sz("0.0.0.0")},
                                 {"IPAddress", multi_sz({"10.0.0.2", "10.0.0.3"})},
                                 {"TCPNoDelay", sz("1")}});
        os.add_interface("{C}", {{"DhcpIPAddress", sz(" 0.0.0.0 ")}});
        os.add_interface("{D}", {{"IPAddress", multi_sz({})}});
        os.add_interface("{E}", {{"DhcpIPAddress", sz("")}, {"IPAddress", sz("172.16.0.1")},
                                 {"TCPNoDelay", dword(3)}, {"TcpAckFrequency", dword(7)}});
    }
    std::filesystem::path backup_dir() const { return std::filesystem::path(dir.path().toStdString()) / "backup"; }
    std::filesystem::path fast_ping_file() const { return backup_dir() / "fast_ping_backup.json"; }
    std::filesystem::path power_file() const { return backup_dir() / "optimizer_power_backup.json"; }
    Logger logger() {
        return [this](const std::string& m) { log.push_back(m); };
    }
    // The registry a correct restore gives: the string TCPNoDelay of {B} counts
    // as absent, so it is deleted rather than written back.
    FakeRegistry restored(FakeRegistry original) const {
        original[FakeOs::interface_path("{B}")].erase("TCPNoDelay");
        return original;
    }
    void write(const std::filesystem::path& p, const std::string& text) const {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
};

std::string path_of(const char* name) { return FakeOs::interface_path(name); }

}  // namespace

class TestSystemTuning : public QObject {
    Q_OBJECT
private slots:
    void enable_then_disable_restores_exactly() {
        Fixture f;
        const FakeRegistry original = f.os.registry;
        SystemTuning t(f.os, f.backup_dir(), f.logger());
        t.enable_performance_mode();
        QVERIFY(t.is_performance_on());
        QCOMPARE(f.os.active_scheme, std::string("SCHEME_MIN"));
        for (const char* name : {"{A}", "{B}", "{E}"}) {
            QCOMPARE(f.os.registry[path_of(name)]["TCPNoDelay"], dword(1));
            QCOMPARE(f.os.registry[path_of(name)]["TcpAckFrequency"], dword(1));
        }
        QCOMPARE(f.os.registry[path_of("{C}")], original.at(path_of("{C}")));
        QCOMPARE(f.log, (std::vector<std::string>{"패핑 적용: " + path_of("{A}"), "패핑 적용: " + path_of("{B}"),
                                                  "패핑 적용: " + path_of("{E}"), "고성능 모드 ON"}));
        QCOMPARE(TuningBackups(f.backup_dir()).read_power_scheme(), std::optional<std::string>(ORIGINAL_SCHEME));
        const FastPingBackup on_disk = TuningBackups(f.backup_dir()).read_fast_ping();
        QCOMPARE(on_disk.size(), size_t(3));
        QCOMPARE(on_disk[0].second, (FastPingEntry{true, 0, false, std::nullopt}));
        QCOMPARE(on_disk[1].second, (FastPingEntry{false, std::nullopt, false, std::nullopt}));
        QCOMPARE(on_disk[2].second, (FastPingEntry{true, 3, true, 7}));

        // A second call while on changes nothing.
        const size_t calls = f.os.powercfg_calls.size();
        t.enable_performance_mode();
        QCOMPARE(f.os.powercfg_calls.size(), calls);

        f.log.clear();
        t.disable_performance_mode();
        QCOMPARE(f.os.registry, f.restored(original));
        QCOMPARE(f.os.active_scheme, ORIGINAL_SCHEME);
        QVERIFY(!t.is_performance_on());
        QVERIFY(!std::filesystem::exists(f.fast_ping_file()));
        QVERIFY(!std::filesystem::exists(f.power_file()));
        QCOMPARE(f.log.back(), std::string("고성능 모드 OFF (원래 전원 프로필 복귀)"));
    }

    void backup_file_format() {
        const FastPingBackup b{{path_of("{가}"), FastPingEntry{true, 5, false, std::nullopt}}};
        QCOMPARE(QString::fromStdString(TuningBackups::fast_ping_text(b)),
                 QStringLiteral("{\n  \"SYSTEM\\\\CurrentControlSet\\\\Services\\\\Tcpip\\\\Parameters\\\\Interfaces\\\\{가}\": {\n    \"TCPNoDelay_exists\": true,\n"
                                "    \"TCPNoDelay_value\": 5,\n    \"TcpAckFrequency_exists\": false,\n"
                                "    \"TcpAckFrequency_value\": null\n  }\n}"));
        QCOMPARE(TuningBackups::parse_fast_ping(TuningBackups::fast_ping_text(b)), b);
    }

    void powercfg_trouble_keeps_mode_off_and_retries_data() {
        QTest::addColumn<QString>("trouble");
        QTest::newRow("missing") << "missing";
        QTest::newRow("hangs") << "hangs";
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("empty output") << "empty";
        QTest::newRow("setactive refused") << "refused";
    }
    void powercfg_trouble_keeps_mode_off_and_retries() {
        QFETCH(QString, trouble);
        Fixture f;
        const FakeRegistry original = f.os.registry;
        f.os.powercfg_missing = trouble == "missing";
        f.os.powercfg_hangs = trouble == "hangs";
        if (trouble == "garbage") f.os.getactive_output = "\xff\xfe 오류: ???? zz";
        if (trouble == "empty") f.os.getactive_output = "  \r\n";
        f.os.setactive_fails = trouble == "refused";
        SystemTuning t(f.os, f.backup_dir(), f.logger());
        t.enable_performance_mode();
        QVERIFY(!t.is_performance_on());
        QCOMPARE(f.log, std::vector<std::string>{"고성능 모드 ON 실패"});
        QCOMPARE(f.os.registry, original);
        QVERIFY(!std::filesystem::exists(f.power_file()));
        QVERIFY(!std::filesystem::exists(f.fast_ping_file()));
        QCOMPARE(f.os.active_scheme, ORIGINAL_SCHEME);
        const size_t calls = f.os.powercfg_calls.size();
        t.enable_performance_mode();  // the next tick tries again
        QVERIFY(f.os.powercfg_calls.size() > calls);
    }

    void active_scheme_parsing() {
        QCOMPARE(parse_active_scheme_output("Power Scheme GUID: 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c  (High)\r\n"),
                 std::optional<std::string>("8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"));
        QCOMPARE(parse_active_scheme_output("전원 구성표 GUID: abc:def ghi"), std::optional<std::string>("abc:def"));
        QCOMPARE(parse_active_scheme_output("balanced\n"), std::optional<std::string>("balanced"));
        QCOMPARE(parse_active_scheme_output("GUID:   "), std::nullopt);
    }

    void no_interface_with_address() {
        Fixture f;
        f.os.registry.clear();
        f.os.subkey_order.clear();
        f.os.add_interface("{C}", {{"DhcpIPAddress", sz(" 0.0.0.0 ")}});
        SystemTuning t(f.os, f.backup_dir(), f.logger());
        t.enable_performance_mode();
        QVERIFY(t.is_performance_on());
        QVERIFY(!std::filesystem::exists(f.fast_ping_file()));
        QCOMPARE(f.log, (std::vector<std::string>{"패핑 적용 대상 인터페이스 없음", "고성능 모드 ON"}));
        f.log.clear();
        t.disable_performance_mode();
        QCOMPARE(f.log, (std::vector<std::string>{"패핑 복구 정보 없음", "고성능 모드 OFF (원래 전원 프로필 복귀)"}));
    }

    void failed_write_and_vanished_key() {
        Fixture f;
        const FakeRegistry original = f.os.registry;
        f.os.write_failing_keys.insert(path_of("{B}"));
        SystemTuning t(f.os, f.backup_dir(), f.logger());
        t.enable_performance_mode();
        QVERIFY(std::find(f.log.begin(), f.log.end(), "패핑 적용 실패: " + path_of("{B}") + " (쓰기 거부 (err=5))") !=
                f.log.end());
        f.os.write_failing_keys.clear();
        // {A} disappears while the mode is on: its entry fails, the others come back.
        f.os.registry.erase(path_of("{A}"));
        f.log.clear();
        t.disable_performance_mode();
        QCOMPARE(f.log[0], "패핑 복구 실패: " + path_of("{A}") + " (키 없음 (err=2))");
        QCOMPARE(f.log[1], "패핑 복구: " + path_of("{B}"));
        FakeRegistry expected = f.restored(original);
        expected.erase(path_of("{A}"));
        QCOMPARE(f.os.registry, expected);
        QVERIFY(!std::filesystem::exists(f.fast_ping_file()));
    }

    void recovery_after_a_kill() {
        Fixture f;
        const FakeRegistry original = f.os.registry;
        {
            SystemTuning killed(f.os, f.backup_dir(), {});
            killed.enable_performance_mode();  // and never disabled
        }
        QVERIFY(std::filesystem::exists(f.fast_ping_file()));
        SystemTuning next(f.os, f.backup_dir(), f.logger());
        next.recover_stale_optimizer_state();
        QCOMPARE(f.log, (std::vector<std::string>{"이전 강제종료 복구 시작", "패핑 복구: " + path_of("{A}"),
                                                  "패핑 복구: " + path_of("{B}"), "패핑 복구: " + path_of("{E}"),
                                                  "이전 전원 프로필 복구 완료", "이전 강제종료 복구 완료"}));
        QCOMPARE(f.os.registry, f.restored(original));
        QCOMPARE(f.os.active_scheme, ORIGINAL_SCHEME);
        QVERIFY(!std::filesystem::exists(f.fast_ping_file()));
        QVERIFY(!std::filesystem::exists(f.power_file()));
        // Nothing left: a further run recovers silently.
        f.log.clear();
        SystemTuning(f.os, f.backup_dir(), f.logger()).recover_stale_optimizer_state();
        QVERIFY(f.log.empty());
    }

    void damaged_backup_files_count_as_empty_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << QByteArray("{\"SYSTEM\\\\X\": {\"TCPNoDelay_exists\": tr");
        QTest::newRow("not json") << QByteArray("\x00\xff garbage");
        QTest::newRow("json list") << QByteArray("[1, 2, 3]");
        QTest::newRow("wrong member types")
            << QByteArray("{\"K\": {\"TCPNoDelay_exists\": \"yes\", \"TCPNoDelay_value\": 1,"
                          " \"TcpAckFrequency_exists\": false, \"TcpAckFrequency_value\": null}}");
        QTest::newRow("value out of range")
            << QByteArray("{\"K\": {\"TCPNoDelay_exists\": true, \"TCPNoDelay_value\": -4,"
                          " \"TcpAckFrequency_exists\": false, \"TcpAckFrequency_value\": null}}");
        QTest::newRow("entry not an object") << QByteArray("{\"K\": 5}");
        QTest::newRow("guid not a string") << QByteArray("{\"original_power_scheme_guid\": 42}");
    }
    void damaged_backup_files_count_as_empty() {
        QFETCH(QByteArray, content);
        Fixture f;
        const FakeRegistry original = f.os.registry;
        f.write(f.fast_ping_file(), content.toStdString());
        f.write(f.power_file(), content.toStdString());
        SystemTuning t(f.os, f.backup_dir(), f.logger());
        t.recover_stale_optimizer_state();
        // At most the refusal of entries of the wrong shape is logged.
        for (const std::string& line : f.log) QVERIFY(line.rfind("패핑 백업 항목 거부: ", 0) == 0);
        f.log.clear();
        QCOMPARE(f.os.registry, original);
        QVERIFY(f.os.powercfg_calls.empty());
        QVERIFY(!std::filesystem::exists(f.fast_ping_file()));
        QVERIFY(!std::filesystem::exists(f.power_file()));
        t.disable_performance_mode();
        QCOMPARE(f.log, std::vector<std::string>{"패핑 복구 정보 없음"});
    }

    // A restore that fails keeps what it could not put back: the power backup
    // and the failed fast-ping entries stay on disk, the others are restored,
    // and the next switch-on takes the kept values as the originals.
    void failed_restore_keeps_its_backup_data() {
        QTest::addColumn<QString>("trouble");
        QTest::newRow("value cannot be written") << "write";
        QTest::newRow("value cannot be deleted") << "delete";
        QTest::newRow("scheme cannot be switched back") << "scheme";
    }
    void failed_restore_keeps_its_backup() {
        QFETCH(QString, trouble);
        Fixture f;
        const FakeRegistry original = f.os.registry;
        // {B}'s TCPNoDelay is a string, so its restore deletes the tuned value;
        // {E}'s are DWORDs, so its restore writes them back.
        const std::string failing = path_of(trouble == "delete" ? "{B}" : "{E}");
        SystemTuning t(f.os, f.backup_dir(), f.logger());
        t.enable_performance_mode();
        QVERIFY(t.is_performance_on());
        if (trouble == "write") f.os.write_failing_keys.insert(failing);
        if (trouble == "delete") f.os.delete_failing_keys.insert(failing);
        if (trouble == "scheme") f.os.setactive_fails = true;
        f.log.clear();
        t.disable_performance_mode();
        QVERIFY(!t.is_performance_on());

        TuningBackups files(f.backup_dir());
        if (trouble == "scheme") {
            QCOMPARE(f.log.back(), std::string("고성능 모드 OFF 실패"));
            QCOMPARE(files.read_power_scheme(), std::optional<std::string>(ORIGINAL_SCHEME));
            QVERIFY(files.read_fast_ping().empty());
            QCOMPARE(f.os.registry, f.restored(original));
        } else {
            QVERIFY(std::find(f.log.begin(), f.log.end(), "패핑 복구 실패 항목 1개는 백업에 남겨 둠") != f.log.end());
            const FastPingBackup left = files.read_fast_ping();
            QCOMPARE(left.size(), size_t(1));
            QCOMPARE(left.front().first, failing);
            QVERIFY(!files.read_power_scheme());  // the scheme came back
            for (const char* other : {"{A}", "{B}", "{E}"}) {
                if (path_of(other) != failing)
                    QCOMPARE(f.os.registry.at(path_of(other)), f.restored(original).at(path_of(other)));
            }
        }

        // The trouble passes; the next run switches on and off again and the
        // player's own values come back, not the tuned ones seen at its start.
        f.os.write_failing_keys.clear();
        f.os.delete_failing_keys.clear();
        f.os.setactive_fails = false;
        SystemTuning next(f.os, f.backup_dir(), f.logger());
        next.enable_performance_mode();
        QVERIFY(next.is_performance_on());
        QCOMPARE(next.previous_scheme(), std::optional<std::string>(ORIGINAL_SCHEME));
        next.disable_performance_mode();
        QCOMPARE(f.os.registry, f.restored(original));
        QCOMPARE(f.os.active_scheme, ORIGINAL_SCHEME);
        QVERIFY(!std::filesystem::exists(f.fast_ping_file()));
        QVERIFY(!std::filesystem::exists(f.power_file()));
    }

    // The same at the recovery after a kill: what failed is reported and kept.
    void failed_recovery_keeps_its_backup() {
        Fixture f;
        const FakeRegistry original = f.os.registry;
        SystemTuning(f.os, f.backup_dir(), {}).enable_performance_mode();  // and killed
        f.os.write_failing_keys.insert(path_of("{A}"));
        f.os.setactive_fails = true;
        SystemTuning next(f.os, f.backup_dir(), f.logger());
        next.recover_stale_optimizer_state();
        QCOMPARE(f.log, (std::vector<std::string>{
                            "이전 강제종료 복구 시작", "패핑 복구 실패: " + path_of("{A}") + " (쓰기 거부 (err=5))",
                            "패핑 복구: " + path_of("{B}"), "패핑 복구: " + path_of("{E}"),
                            "패핑 복구 실패 항목 1개는 백업에 남겨 둠", "이전 전원 프로필 복구 실패",
                            "이전 강제종료 복구 일부 실패: 백업 보관"}));
        TuningBackups files(f.backup_dir());
        QCOMPARE(files.read_power_scheme(), std::optional<std::string>(ORIGINAL_SCHEME));
        QCOMPARE(files.read_fast_ping().size(), size_t(1));
        f.os.write_failing_keys.clear();
        f.os.setactive_fails = false;
        SystemTuning(f.os, f.backup_dir(), {}).recover_stale_optimizer_state();
        QCOMPARE(f.os.registry, f.restored(original));
        QCOMPARE(f.os.active_scheme, ORIGINAL_SCHEME);
        QVERIFY(!std::filesystem::exists(f.fast_ping_file()));
        QVERIFY(!std::filesystem::exists(f.power_file()));
    }

    // The backup files can be written by the user: only key paths and scheme
    // names this program writes itself are used; the rest is refused, each
    // with its line, and the good entries are still restored.
    void backup_entries_this_program_never_writes_are_refused() {
        Fixture f;
        const std::string run_key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
        f.os.registry[run_key] = {{"TCPNoDelay", dword(9)}};
        const FakeRegistry original = f.os.registry;
        f.os.registry[path_of("{A}")]["TCPNoDelay"] = dword(1);  // tuned, as a killed run left it
        const std::string good =
            R"({"TCPNoDelay_exists": true, "TCPNoDelay_value": 0, "TcpAckFrequency_exists": false, "TcpAckFrequency_value": null})";
        const std::string escaped_a = "SYSTEM\\\\CurrentControlSet\\\\Services\\\\Tcpip\\\\Parameters\\\\Interfaces\\\\{A}";
        f.write(f.fast_ping_file(),
                "{\"" + escaped_a + "\": " + good + ",\n"
                "\"SOFTWARE\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Run\": " + good + ",\n"
                "\"" + escaped_a + "\\\\..\\\\..\\\\x\": " + good + ",\n"
                "\"SYSTEM\\\\CurrentControlSet\\\\Services\\\\Tcpip\\\\Parameters\\\\Interfaces\\\\{E}\": {\"TCPNoDelay_exists\": 1}}");
        f.write(f.power_file(), "{\"original_power_scheme_guid\": \"SCHEME_MIN & del x\"}");
        SystemTuning t(f.os, f.backup_dir(), f.logger());
        t.recover_stale_optimizer_state();
        QCOMPARE(f.log, (std::vector<std::string>{
                            "패핑 백업 항목 거부: " + run_key,
                            "패핑 백업 항목 거부: " + path_of("{A}") + "\\..\\..\\x",
                            "패핑 백업 항목 거부: " + path_of("{E}"),
                            "전원 프로필 백업 거부: SCHEME_MIN & del x",
                            "이전 강제종료 복구 시작", "패핑 복구: " + path_of("{A}"), "이전 강제종료 복구 완료"}));
        QCOMPARE(f.os.registry, original);  // {A} back, the Run key untouched
        QVERIFY(f.os.powercfg_calls.empty());
        QVERIFY(!std::filesystem::exists(f.fast_ping_file()));
        QVERIFY(!std::filesystem::exists(f.power_file()));
    }

    // A switch-on that keeps failing is tried less and less often.
    void failing_switch_on_backs_off() {
        Fixture f;
        f.os.setactive_fails = true;
        SystemTuning t(f.os, f.backup_dir(), f.logger());
        std::vector<int> attempts;
        for (int tick = 1; tick <= 40; ++tick) {
            const size_t before = f.log.size();
            t.enable_performance_mode();
            if (f.log.size() > before) attempts.push_back(tick);
        }
        QCOMPARE(attempts, (std::vector<int>{1, 2, 4, 8, 16, 32}));
        QCOMPARE(f.log.back(), std::string("고성능 모드 ON 실패"));
        QVERIFY(!std::filesystem::exists(f.power_file()));
        // Once it works the mode comes on, and a later failure starts from the short waits again.
        f.os.setactive_fails = false;
        for (int tick = 0; tick < 64 && !t.is_performance_on(); ++tick) t.enable_performance_mode();
        QVERIFY(t.is_performance_on());
        QCOMPARE(t.attempts_on_hold(), 0);
    }

    // No high-performance scheme on the system: nothing to switch, said once.
    void scheme_not_offered_is_nothing_to_do() {
        Fixture f;
        const FakeRegistry original = f.os.registry;
        f.os.setactive_fails = true;
        f.os.high_performance = false;
        SystemTuning t(f.os, f.backup_dir(), f.logger());
        for (int tick = 0; tick < 5; ++tick) t.enable_performance_mode();
        QVERIFY(t.is_performance_on());
        QCOMPARE(std::count(f.log.begin(), f.log.end(), std::string("고성능 전원 프로필 없음: 전원 설정 건너뜀")), 1);
        QVERIFY(std::find(f.log.begin(), f.log.end(), "고성능 모드 ON 실패") == f.log.end());
        QVERIFY(!std::filesystem::exists(f.power_file()));
        QVERIFY(std::filesystem::exists(f.fast_ping_file()));  // fast ping still applies
        QCOMPARE(f.os.active_scheme, ORIGINAL_SCHEME);
        t.disable_performance_mode();
        QCOMPARE(f.log.back(), std::string("고성능 모드 OFF"));
        QCOMPARE(f.os.registry, f.restored(original));
        // Switched on again in the same run: the tool is not asked again.
        const size_t calls = f.os.powercfg_calls.size();
        t.enable_performance_mode();
        QCOMPARE(f.os.powercfg_calls.size(), calls);
    }

    // A kill at any step of a run (scheme switch, backups, each registry write,
    // each affinity call) leaves what the next run puts back exactly.
    void kill_at_every_step_is_recovered() {
        int completed_at = -1;
        for (int budget = 0; budget < 400 && completed_at < 0; ++budget) {
            Fixture f;
            const FakeRegistry original = f.os.registry;
            f.os.processes[9].exe_name = "Ragexe.exe";
            f.os.power_supported = true;
            bool killed = false;
            try {
                AffinityAssigner first(f.os, f.backup_dir(), {});
                f.os.operations_left = budget;
                first.tick();
                f.os.operations_left = -1;
                completed_at = budget;
            } catch (const Killed&) {
                killed = true;
            }
            f.os.operations_left = -1;
            if (!killed) break;
            AffinityAssigner second(f.os, f.backup_dir(), {});  // recovers in its constructor
            QVERIFY2(f.os.registry == f.restored(original) || f.os.registry == original,
                     qPrintable(QStringLiteral("budget %1").arg(budget)));
            QCOMPARE(f.os.active_scheme, ORIGINAL_SCHEME);
            QVERIFY(!std::filesystem::exists(f.fast_ping_file()));
            QVERIFY(!std::filesystem::exists(f.power_file()));
        }
        QVERIFY(completed_at > 10);  // the tick did run to its end at last
    }
};

QTEST_GUILESS_MAIN(TestSystemTuning)
#include "test_system_tuning.moc"
