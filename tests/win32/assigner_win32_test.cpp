// The assigner on Windows (under Wine): real game client processes, the
// stand-in powercfg.exe, interface keys in the real registry, and kills of
// the real program at any moment followed by the next run's recovery.
#include "optimizer_helper/affinity_assigner.h"
#include "optimizer_helper/assigner_run.h"
#include "optimizer_helper/system_tuning.h"
#include "optimizer_helper/win32/win32_os.h"
#include "optimizer_helper/core_buffer.h"
#include "test_windows.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>

using namespace velmora::optimizer;
using velmora::testing::exe_dir;
using velmora::testing::GameClient;
using velmora::testing::wait_until;

namespace {

const std::wstring INTERFACES = L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces";
const std::string ORIGINAL_SCHEME = "381b4222-f694-41f0-9685-ff5bb260df2e";
const wchar_t* TEST_KEYS[] = {L"{velmora-test-a}", L"{velmora-test-b}", L"{velmora-test-c}", L"{velmora-test-d}"};

std::wstring key_path(const wchar_t* name) { return INTERFACES + L"\\" + name; }
std::string key_path_utf8(const wchar_t* name) { return win32::narrow(key_path(name)); }

void set_value(const wchar_t* key, const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_path(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                              nullptr),
              ERROR_SUCCESS);
    if (name) ASSERT_EQ(RegSetValueExW(h, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(h);
}
void set_sz(const wchar_t* key, const wchar_t* name, const std::wstring& v) {
    set_value(key, name, REG_SZ, v.c_str(), DWORD((v.size() + 1) * sizeof(wchar_t)));
}
void set_multi(const wchar_t* key, const wchar_t* name, const std::wstring& packed) {  // "a\0b\0\0"
    set_value(key, name, REG_MULTI_SZ, packed.data(), DWORD(packed.size() * sizeof(wchar_t)));
}
void set_dword(const wchar_t* key, const wchar_t* name, DWORD v) { set_value(key, name, REG_DWORD, &v, sizeof v); }

// Every value of the test keys: name -> (type, bytes).
using Values = std::map<std::wstring, std::pair<DWORD, std::vector<BYTE>>>;
std::map<std::wstring, Values> registry_state() {
    std::map<std::wstring, Values> state;
    for (const wchar_t* key : TEST_KEYS) {
        HKEY h = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_path(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) continue;
        Values& values = state[key];
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            DWORD name_len = 256, type = 0, size = 0;
            BYTE data[1024];
            size = sizeof data;
            if (RegEnumValueW(h, i, name, &name_len, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
            values[std::wstring(name, name_len)] = {type, std::vector<BYTE>(data, data + size)};
        }
        RegCloseKey(h);
    }
    return state;
}

std::optional<DWORD> dword_of(const wchar_t* key, const wchar_t* name) {
    DWORD v = 0, size = sizeof v, type = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key_path(key).c_str(), name, RRF_RT_ANY, &type, &v, &size) != ERROR_SUCCESS ||
        type != REG_DWORD) {
        return std::nullopt;
    }
    return v;
}

std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::filesystem::path temp_folder(const wchar_t* name) {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    const std::filesystem::path dir = std::filesystem::path(tmp) / (std::wstring(name) + std::to_wstring(GetCurrentProcessId()));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    return dir;
}

// Ids of the running processes with this image name.
std::vector<DWORD> processes_named(const wchar_t* image) {
    std::vector<DWORD> pids;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W e{};
    e.dwSize = sizeof e;
    for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e)) {
        if (_wcsicmp(e.szExeFile, image) == 0) pids.push_back(e.th32ProcessID);
    }
    CloseHandle(snap);
    return pids;
}

// A kill that lands while the program starts a powercfg can leave that child
// half-started; it would never end on its own, so the test ends it.
void end_leftovers(const wchar_t* image) {
    for (DWORD pid : processes_named(image)) {
        if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
            TerminateProcess(h, 9);
            WaitForSingleObject(h, 5000);
            CloseHandle(h);
        }
    }
}

// Two groups of one present CPU each: CPUs 64 and 65 sit in a processor group
// this machine lacks, so the masks are CPU 0 and CPU 1.
class TwoGroupOs : public win32::Win32Os {
public:
    explicit TwoGroupOs(std::vector<uint32_t> only) : only_(std::move(only)) {
        using namespace velmora::optimizer::testing;
        buffer_ = core_buffer({CoreSpec{{{0, 0b1}, {1, 0b1}}, 1, 0}, CoreSpec{{{0, 0b10}, {1, 0b10}}, 1, 0}});
    }
    CoreQueryResult query_processor_cores(uint8_t* buffer, uint32_t& length) override {
        if (!buffer || length < buffer_.size()) {
            length = uint32_t(buffer_.size());
            return {false, ERROR_INSUFFICIENT_BUFFER_CODE};
        }
        std::copy(buffer_.begin(), buffer_.end(), buffer);
        return {true, 0};
    }
    std::optional<std::vector<ProcessEntry>> list_processes() override {
        auto all = Win32Os::list_processes();
        if (!all) return all;
        std::vector<ProcessEntry> mine;
        for (const ProcessEntry& p : *all) {
            if (std::find(only_.begin(), only_.end(), p.pid) != only_.end()) mine.push_back(p);
        }
        return mine;
    }

private:
    std::vector<uint8_t> buffer_;
    std::vector<uint32_t> only_;
};

class AssignerWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        for (const wchar_t* key : TEST_KEYS) RegDeleteTreeW(HKEY_LOCAL_MACHINE, key_path(key).c_str()), RegDeleteKeyW(HKEY_LOCAL_MACHINE, key_path(key).c_str());
        set_sz(TEST_KEYS[0], L"DhcpIPAddress", L"192.168.1.10");
        set_dword(TEST_KEYS[0], L"TCPNoDelay", 0);
        set_sz(TEST_KEYS[1], L"DhcpIPAddress", L"");
        set_multi(TEST_KEYS[1], L"IPAddress", std::wstring(L"10.1.2.3\0" L"10.1.2.4\0\0", 20));
        set_dword(TEST_KEYS[1], L"TcpAckFrequency", 2);
        set_sz(TEST_KEYS[2], L"DhcpIPAddress", L" 0.0.0.0 ");
        set_sz(TEST_KEYS[3], L"DhcpIPAddress", L"172.16.5.5");
        set_sz(TEST_KEYS[3], L"TCPNoDelay", L"1");

        power_dir = temp_folder(L"velmora_powercfg");
        data_dir = temp_folder(L"velmora_assigner_data");
        SetEnvironmentVariableW(L"VELMORA_POWERCFG_DIR", power_dir.c_str());
        SetEnvironmentVariableW(L"VELMORA_DATA_DIR", data_dir.c_str());
        // A stand-in that a killed run of the test before started may hold its
        // copy for a moment after the kill (seen on a loaded machine).
        bool copied = false;
        for (int i = 0; i < 200 && !copied; ++i) {
            copied = CopyFileW((exe_dir() + L"\\powercfg.exe").c_str(), win32::powercfg_path().c_str(), FALSE);
            if (!copied) Sleep(50);
        }
        ASSERT_TRUE(copied);
    }

    std::filesystem::path backup_dir() const { return data_dir / "backup"; }
    std::filesystem::path fast_ping_file() const { return backup_dir() / "fast_ping_backup.json"; }
    std::filesystem::path power_file() const { return backup_dir() / "optimizer_power_backup.json"; }
    std::string scheme() const {
        std::string s = read_text(power_dir / "scheme.txt");
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        return s.empty() ? ORIGINAL_SCHEME : s;
    }

    std::filesystem::path stop_file() const { return data_dir / "cache" / "optimizer_helper.stop"; }
    void write_file(const std::filesystem::path& p, const std::string& text) const {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // The run has switched everything on: the scheme and the last interface's values.
    bool tuned() const {
        return scheme() == "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c" && std::filesystem::exists(fast_ping_file()) &&
               dword_of(TEST_KEYS[3], L"TcpAckFrequency") == 1u;
    }
    std::map<std::wstring, Values> restored_state(std::map<std::wstring, Values> before) const {
        before[TEST_KEYS[3]].erase(L"TCPNoDelay");  // a string value counts as absent: deleted
        return before;
    }
    static DWORD exit_code_of(PROCESS_INFORMATION& pi, DWORD wait_ms) {
        if (WaitForSingleObject(pi.hProcess, wait_ms) != WAIT_OBJECT_0) return STILL_ACTIVE;
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return code;
    }

    PROCESS_INFORMATION start_assigner() {
        std::wstring command = L"\"" + exe_dir() + L"\\ragexe_cpu_assigner.exe\" --headless";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        EXPECT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                                   &si, &pi));
        return pi;
    }
    void kill(PROCESS_INFORMATION& pi) {
        TerminateProcess(pi.hProcess, 9);
        WaitForSingleObject(pi.hProcess, 10000);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        // A powercfg the killed run had started must not finish after the recovery.
        wait_until([] { return processes_named(L"powercfg.exe").empty(); }, 5000);
        end_leftovers(L"powercfg.exe");
        end_leftovers(L"conhost.exe");
    }

    std::filesystem::path power_dir;
    std::filesystem::path data_dir;
};

}  // namespace

TEST_F(AssignerWin32, OneTickGivesEachClientItsGroupAndPriority) {
    GameClient first, second;
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(second.started());
    TwoGroupOs os({first.pid(), second.pid()});
    std::vector<std::string> log;
    AffinityAssigner assigner(os, backup_dir(), [&](const std::string& m) { log.push_back(m); });
    assigner.tick();
    ASSERT_EQ(assigner.assignments().size(), 2u);

    std::vector<DWORD_PTR> masks;
    for (DWORD pid : {first.pid(), second.pid()}) {
        HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
        ASSERT_TRUE(h);
        DWORD_PTR process_mask = 0, system_mask = 0;
        ASSERT_TRUE(GetProcessAffinityMask(h, &process_mask, &system_mask));
        masks.push_back(process_mask);
        EXPECT_EQ(GetPriorityClass(h), DWORD(ABOVE_NORMAL_PRIORITY_CLASS));
        CloseHandle(h);
    }
    std::sort(masks.begin(), masks.end());
    EXPECT_EQ(masks, (std::vector<DWORD_PTR>{1, 2}));
    assigner.disable_performance_mode();
}

TEST_F(AssignerWin32, RealTopologyAndSnapshot) {
    win32::Win32Os os;
    const std::vector<CpuGroup> groups = detect_processor_core_groups(os);
    size_t cpus = 0;
    for (const CpuGroup& g : groups) cpus += g.cpus.size();
    EXPECT_EQ(cpus, os.logical_processor_count());
    GameClient game;
    ASSERT_TRUE(game.started());
    const auto list = os.list_processes();
    ASSERT_TRUE(list);
    EXPECT_TRUE(std::any_of(list->begin(), list->end(), [&](const ProcessEntry& p) {
        return p.pid == game.pid() && p.exe_name == "ragexe.exe";
    }));
}

TEST_F(AssignerWin32, FastPingAndPowerSchemeRestoredExactly) {
    const auto before = registry_state();
    win32::Win32Os os;
    std::vector<std::string> log;
    SystemTuning tuning(os, backup_dir(), [&](const std::string& m) { log.push_back(m); });
    tuning.enable_performance_mode();
    ASSERT_TRUE(tuning.is_performance_on());
    EXPECT_EQ(scheme(), "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c");
    for (const wchar_t* key : {TEST_KEYS[0], TEST_KEYS[1], TEST_KEYS[3]}) {
        EXPECT_EQ(dword_of(key, L"TCPNoDelay"), std::optional<DWORD>(1));
        EXPECT_EQ(dword_of(key, L"TcpAckFrequency"), std::optional<DWORD>(1));
    }
    EXPECT_EQ(registry_state()[TEST_KEYS[2]], before.at(TEST_KEYS[2]));
    EXPECT_TRUE(std::filesystem::exists(fast_ping_file()));
    EXPECT_EQ(TuningBackups(backup_dir()).read_power_scheme(), std::optional<std::string>(ORIGINAL_SCHEME));

    tuning.disable_performance_mode();
    auto expected = before;
    expected[TEST_KEYS[3]].erase(L"TCPNoDelay");  // a string value counts as absent: deleted
    EXPECT_EQ(registry_state(), expected);
    EXPECT_EQ(scheme(), ORIGINAL_SCHEME);
    EXPECT_EQ(read_text(power_dir / "calls.txt"),
              "/getactivescheme\n/setactive SCHEME_MIN\n/setactive " + ORIGINAL_SCHEME + "\n");
    EXPECT_FALSE(std::filesystem::exists(fast_ping_file()));
    EXPECT_FALSE(std::filesystem::exists(power_file()));
}

TEST_F(AssignerWin32, KilledRunIsRecoveredBeforeTheNextFirstTick) {
    const auto before = registry_state();
    PROCESS_INFORMATION pi = start_assigner();
    ASSERT_TRUE(wait_until([&] {
        return std::filesystem::exists(fast_ping_file()) && dword_of(TEST_KEYS[3], L"TcpAckFrequency") == 1u;
    }, 60000));
    kill(pi);
    ASSERT_TRUE(std::filesystem::exists(fast_ping_file()));
    ASSERT_TRUE(std::filesystem::exists(power_file()));

    win32::Win32Os os;
    std::vector<std::string> log;
    AffinityAssigner next(os, backup_dir(), [&](const std::string& m) { log.push_back(m); });
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "이전 강제종료 복구 시작");
    for (const wchar_t* key : {TEST_KEYS[0], TEST_KEYS[1], TEST_KEYS[3]}) {
        EXPECT_NE(std::find(log.begin(), log.end(), "패핑 복구: " + key_path_utf8(key)), log.end());
    }
    EXPECT_NE(std::find(log.begin(), log.end(), "이전 전원 프로필 복구 완료"), log.end());
    EXPECT_EQ(log.back(), "이전 강제종료 복구 완료");
    auto expected = before;
    expected[TEST_KEYS[3]].erase(L"TCPNoDelay");
    EXPECT_EQ(registry_state(), expected);
    EXPECT_EQ(scheme(), ORIGINAL_SCHEME);
    EXPECT_FALSE(std::filesystem::exists(fast_ping_file()));
    EXPECT_FALSE(std::filesystem::exists(power_file()));
}

TEST_F(AssignerWin32, KillAtRandomMomentsAlwaysRestoresTheRegistry) {
    // One clean run first: the string TCPNoDelay becomes absent, and from
    // then on every run must end exactly in this state.
    {
        win32::Win32Os os;
        SystemTuning clean(os, backup_dir(), {});
        clean.enable_performance_mode();
        clean.disable_performance_mode();
    }
    const auto start_state = registry_state();
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> moment_ms(0, 1500);
    for (int round = 0; round < 50; ++round) {
        PROCESS_INFORMATION pi = start_assigner();
        Sleep(DWORD(moment_ms(random)));  // the kill lands anywhere in start-up or the first tick
        kill(pi);
        win32::Win32Os os;
        AffinityAssigner next(os, backup_dir(), {});  // the next run's recovery
        ASSERT_EQ(registry_state(), start_state) << "round " << round;
        ASSERT_EQ(scheme(), ORIGINAL_SCHEME) << "round " << round;
        ASSERT_FALSE(std::filesystem::exists(fast_ping_file())) << "round " << round;
        ASSERT_FALSE(std::filesystem::exists(power_file())) << "round " << round;
    }
}

// The program that started the assigner ends (here: a stand-in process named
// as its parent, ended outright): the assigner sees the parent's handle
// signalled, puts everything back and ends by itself.
TEST_F(AssignerWin32, EndsAndRestoresWhenItsStarterEnds) {
    const auto before = registry_state();
    auto starter = std::make_unique<GameClient>();
    ASSERT_TRUE(starter->started());
    SetEnvironmentVariableW(L"VELMORA_PARENT_PID", std::to_wstring(starter->pid()).c_str());
    PROCESS_INFORMATION pi = start_assigner();
    SetEnvironmentVariableW(L"VELMORA_PARENT_PID", nullptr);
    ASSERT_TRUE(wait_until([&] { return tuned(); }, 60000));
    starter.reset();  // ended
    EXPECT_EQ(exit_code_of(pi, 20000), 0u);
    EXPECT_EQ(registry_state(), restored_state(before));
    EXPECT_EQ(scheme(), ORIGINAL_SCHEME);
    EXPECT_FALSE(std::filesystem::exists(fast_ping_file()));
    EXPECT_FALSE(std::filesystem::exists(power_file()));
}

// A second copy does not run beside the first, and one stop request ends the one.
TEST_F(AssignerWin32, SecondCopyRefusesToRunBesideTheFirst) {
    PROCESS_INFORMATION first = start_assigner();
    ASSERT_TRUE(wait_until([&] { return tuned(); }, 60000));
    PROCESS_INFORMATION second = start_assigner();
    EXPECT_EQ(exit_code_of(second, 20000), 3u);
    EXPECT_TRUE(tuned());
    write_file(stop_file(), "stop");
    EXPECT_EQ(exit_code_of(first, 20000), 0u);
    EXPECT_EQ(scheme(), ORIGINAL_SCHEME);
    EXPECT_TRUE(processes_named(L"ragexe_cpu_assigner.exe").empty());
}

// Killed at any moment of its restore after a stop request: whatever the
// kill interrupted, the next run's recovery ends in the original state.
TEST_F(AssignerWin32, KillDuringRestoreIsRecovered) {
    {
        win32::Win32Os os;
        SystemTuning clean(os, backup_dir(), {});
        clean.enable_performance_mode();
        clean.disable_performance_mode();
    }
    const auto start_state = registry_state();
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> moment_ms(0, 400);
    for (int round = 0; round < 15; ++round) {
        PROCESS_INFORMATION pi = start_assigner();
        ASSERT_TRUE(wait_until([&] { return tuned(); }, 60000)) << "round " << round;
        write_file(stop_file(), "stop");
        Sleep(DWORD(moment_ms(random)));
        kill(pi);
        std::error_code ec;
        std::filesystem::remove(stop_file(), ec);
        win32::Win32Os os;
        AffinityAssigner next(os, backup_dir(), {});
        ASSERT_EQ(registry_state(), start_state) << "round " << round;
        ASSERT_EQ(scheme(), ORIGINAL_SCHEME) << "round " << round;
        ASSERT_FALSE(std::filesystem::exists(fast_ping_file())) << "round " << round;
        ASSERT_FALSE(std::filesystem::exists(power_file())) << "round " << round;
    }
}

// A scheme that cannot be switched back keeps its backup: the next run takes
// it as the original instead of the high-performance scheme then active.
TEST_F(AssignerWin32, FailedSchemeRestoreKeepsItsBackup) {
    win32::Win32Os os;
    {
        SystemTuning first(os, backup_dir(), {});
        first.enable_performance_mode();
        ASSERT_TRUE(first.is_performance_on());
        write_file(power_dir / "refuse_set.txt", "");
        first.disable_performance_mode();
    }
    EXPECT_EQ(scheme(), "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c");
    EXPECT_EQ(TuningBackups(backup_dir()).read_power_scheme(), std::optional<std::string>(ORIGINAL_SCHEME));
    std::filesystem::remove(power_dir / "refuse_set.txt");
    SystemTuning next(os, backup_dir(), {});
    next.enable_performance_mode();
    EXPECT_EQ(next.previous_scheme(), std::optional<std::string>(ORIGINAL_SCHEME));
    next.disable_performance_mode();
    EXPECT_EQ(scheme(), ORIGINAL_SCHEME);
    EXPECT_FALSE(std::filesystem::exists(power_file()));
}

// The backup file is the user's to write: entries for keys this program never
// writes, and entries of the wrong shape, are refused; the good one is restored.
TEST_F(AssignerWin32, BackupEntriesOutsideTheInterfacesAreRefused) {
    const std::wstring outside = L"SOFTWARE\\VelmoraTestOutside";
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, outside.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    const DWORD nine = 9;
    RegSetValueExW(h, L"TCPNoDelay", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&nine), sizeof nine);
    RegCloseKey(h);
    set_dword(TEST_KEYS[0], L"TCPNoDelay", 1);  // tuned, as a killed run left it
    const std::string good =
        R"({"TCPNoDelay_exists": true, "TCPNoDelay_value": 0, "TcpAckFrequency_exists": false, "TcpAckFrequency_value": null})";
    auto escaped = [](std::string s) {
        std::string out;
        for (char c : s) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return out;
    };
    write_file(fast_ping_file(), "{\"" + escaped(key_path_utf8(TEST_KEYS[0])) + "\": " + good + ",\n\"" +
                                     escaped(win32::narrow(outside)) + "\": " + good + ",\n\"" +
                                     escaped(key_path_utf8(TEST_KEYS[1])) + "\": [1, 2]}");
    write_file(power_file(), R"({"original_power_scheme_guid": "/hibernate"})");
    win32::Win32Os os;
    std::vector<std::string> log;
    SystemTuning(os, backup_dir(), [&](const std::string& m) { log.push_back(m); }).recover_stale_optimizer_state();
    EXPECT_EQ(log, (std::vector<std::string>{"패핑 백업 항목 거부: " + win32::narrow(outside),
                                             "패핑 백업 항목 거부: " + key_path_utf8(TEST_KEYS[1]),
                                             "전원 프로필 백업 거부: /hibernate", "이전 강제종료 복구 시작",
                                             "패핑 복구: " + key_path_utf8(TEST_KEYS[0]), "이전 강제종료 복구 완료"}));
    EXPECT_EQ(dword_of(TEST_KEYS[0], L"TCPNoDelay"), std::optional<DWORD>(0));
    DWORD v = 0, size = sizeof v;
    EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, outside.c_str(), L"TCPNoDelay", RRF_RT_REG_DWORD, nullptr, &v, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(v, 9u);
    EXPECT_EQ(read_text(power_dir / "calls.txt"), "");
    EXPECT_FALSE(std::filesystem::exists(fast_ping_file()));
    EXPECT_FALSE(std::filesystem::exists(power_file()));
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, outside.c_str());
}

// Deletes the link itself, not what it points to.
void delete_link(const std::wstring& path) {
    using NtDeleteKeyFn = LONG(WINAPI*)(HANDLE);
    auto nt_delete_key = reinterpret_cast<NtDeleteKeyFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDeleteKey")));
    HKEY h = nullptr;
    if (nt_delete_key &&
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), REG_OPTION_OPEN_LINK, DELETE, &h) == ERROR_SUCCESS) {
        nt_delete_key(h);
        RegCloseKey(h);
    }
}

// A value that cannot be written back (its key is a registry link whose
// target is gone, so every write to it fails while the key is still listed)
// keeps its entry; the other interfaces are restored.
TEST_F(AssignerWin32, UnwritableValueDuringRestoreKeepsItsEntry) {
    const auto before = registry_state();
    win32::Win32Os os;
    std::vector<std::string> log;
    SystemTuning tuning(os, backup_dir(), [&](const std::string& m) { log.push_back(m); });
    tuning.enable_performance_mode();
    ASSERT_TRUE(tuning.is_performance_on());
    // TEST_KEYS[0] becomes a link to a key that does not exist.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, key_path(TEST_KEYS[0]).c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, key_path(TEST_KEYS[0]).c_str());
    HKEY link = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_path(TEST_KEYS[0]).c_str(), 0, nullptr,
                        REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE, KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, &link,
                        nullptr) != ERROR_SUCCESS) {
        tuning.disable_performance_mode();
        GTEST_SKIP() << "no registry links here";
    }
    const std::wstring target = L"\\Registry\\Machine\\Software\\VelmoraNoSuchKey";
    RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(target.data()),
                   DWORD(target.size() * sizeof(wchar_t)));
    RegCloseKey(link);
    if (os.registry_write_dword(key_path_utf8(TEST_KEYS[0]), "TCPNoDelay", 0).empty()) {
        delete_link(key_path(TEST_KEYS[0]));
        tuning.disable_performance_mode();
        GTEST_SKIP() << "writes through a dangling link succeed here";
    }
    log.clear();
    tuning.disable_performance_mode();
    EXPECT_NE(std::find_if(log.begin(), log.end(), [](const std::string& m) {
                  return m.rfind("패핑 복구 실패: " + key_path_utf8(TEST_KEYS[0]), 0) == 0;
              }), log.end());
    const FastPingBackup left = TuningBackups(backup_dir()).read_fast_ping();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().first, key_path_utf8(TEST_KEYS[0]));
    auto state = registry_state();
    auto expected = restored_state(before);
    EXPECT_EQ(state[TEST_KEYS[1]], expected[TEST_KEYS[1]]);
    EXPECT_EQ(state[TEST_KEYS[3]], expected[TEST_KEYS[3]]);
    EXPECT_EQ(scheme(), ORIGINAL_SCHEME);
    delete_link(key_path(TEST_KEYS[0]));
}


namespace {

DWORD priority_of(DWORD pid) {
    HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
    const DWORD c = h ? GetPriorityClass(h) : 0;
    if (h) CloseHandle(h);
    return c;
}
DWORD_PTR mask_of(DWORD pid) {
    HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
    DWORD_PTR process_mask = 0, system_mask = 0;
    if (h) GetProcessAffinityMask(h, &process_mask, &system_mask);
    if (h) CloseHandle(h);
    return process_mask;
}
// Below normal, as a player may have left the game: a restore to the default would show.
bool lower_priority(DWORD pid) {
    HANDLE h = OpenProcess(PROCESS_SET_INFORMATION, FALSE, pid);
    const bool ok = h && SetPriorityClass(h, BELOW_NORMAL_PRIORITY_CLASS);
    if (h) CloseHandle(h);
    return ok && priority_of(pid) == DWORD(BELOW_NORMAL_PRIORITY_CLASS);
}
bool has_line(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

}  // namespace

TEST_F(AssignerWin32, ClientsGetTheirAffinityAndPriorityBackAtTheEnd) {
    GameClient first, second;
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(lower_priority(first.pid()));
    ASSERT_TRUE(lower_priority(second.pid()));
    const DWORD_PTR own_first = mask_of(first.pid()), own_second = mask_of(second.pid());
    TwoGroupOs os({first.pid(), second.pid()});
    std::vector<std::string> log;
    AffinityAssigner assigner(os, backup_dir(), [&](const std::string& m) { log.push_back(m); });
    assigner.tick();
    ASSERT_EQ(assigner.assignments().size(), 2u);
    EXPECT_EQ(priority_of(first.pid()), DWORD(ABOVE_NORMAL_PRIORITY_CLASS));
    EXPECT_TRUE(std::filesystem::exists(assigner.clients().backups().path()));

    EXPECT_TRUE(assigner.restore_clients());
    EXPECT_EQ(mask_of(first.pid()), own_first);
    EXPECT_EQ(mask_of(second.pid()), own_second);
    EXPECT_EQ(priority_of(first.pid()), DWORD(BELOW_NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(priority_of(second.pid()), DWORD(BELOW_NORMAL_PRIORITY_CLASS));
    EXPECT_TRUE(has_line(log, "PID " + std::to_string(first.pid()) + " 원래 설정 복구"));
    EXPECT_FALSE(std::filesystem::exists(assigner.clients().backups().path()));
    assigner.disable_performance_mode();
}

// The real program killed while it holds the clients: the next start gives
// the live one back and skips the one that has ended meanwhile.
TEST_F(AssignerWin32, KilledRunGivesTheClientsBackAtTheNextStart) {
    GameClient kept;
    auto ended = std::make_unique<GameClient>();
    ASSERT_TRUE(kept.started());
    ASSERT_TRUE(ended->started());
    ASSERT_TRUE(lower_priority(kept.pid()));
    ASSERT_TRUE(lower_priority(ended->pid()));
    const DWORD_PTR own = mask_of(kept.pid());
    const DWORD ended_pid = ended->pid();
    const std::filesystem::path clients_file = backup_dir() / "optimizer_clients_backup.json";
    PROCESS_INFORMATION pi = start_assigner();
    ASSERT_TRUE(wait_until([&] {
        return priority_of(kept.pid()) == DWORD(ABOVE_NORMAL_PRIORITY_CLASS) &&
               priority_of(ended_pid) == DWORD(ABOVE_NORMAL_PRIORITY_CLASS);
    }, 60000));
    kill(pi);
    ASSERT_TRUE(std::filesystem::exists(clients_file));
    EXPECT_EQ(priority_of(kept.pid()), DWORD(ABOVE_NORMAL_PRIORITY_CLASS));  // a kill restores nothing
    ended.reset();

    win32::Win32Os os;
    std::vector<std::string> log;
    AffinityAssigner next(os, backup_dir(), [&](const std::string& m) { log.push_back(m); });
    EXPECT_EQ(priority_of(kept.pid()), DWORD(BELOW_NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(mask_of(kept.pid()), own);
    EXPECT_TRUE(has_line(log, "PID " + std::to_string(kept.pid()) + " 원래 설정 복구"));
    std::string all;
    for (const std::string& line : log) all += line + "\n";
    EXPECT_TRUE(has_line(log, "PID " + std::to_string(ended_pid) + " 종료됨: 복구 건너뜀")) << all;
    EXPECT_FALSE(std::filesystem::exists(clients_file));
    EXPECT_EQ(scheme(), ORIGINAL_SCHEME);
}
