#include "optimizer_helper/win32/win32_os.h"

#include "platform/win32/windows_command_line.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cctype>
#include <cstring>
#include <thread>

namespace velmora::optimizer::win32 {

namespace {

// Closes a handle when it goes out of scope.
struct Handle {
    HANDLE h = nullptr;
    explicit Handle(HANDLE handle = nullptr) : h(handle) {}
    ~Handle() {
        if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return h && h != INVALID_HANDLE_VALUE; }
};

struct Key {
    HKEY h = nullptr;
    ~Key() {
        if (h) RegCloseKey(h);
    }
};

// Real time is never set from a file the user can write: it can starve the system.
bool restorable_class(DWORD c) {
    return c == IDLE_PRIORITY_CLASS || c == BELOW_NORMAL_PRIORITY_CLASS || c == NORMAL_PRIORITY_CLASS ||
           c == ABOVE_NORMAL_PRIORITY_CLASS || c == HIGH_PRIORITY_CLASS;
}

class Win32Process : public OsProcess {
public:
    explicit Win32Process(HANDLE h) : handle_(h) {}
    std::optional<uint64_t> affinity_mask() override {
        DWORD_PTR process_mask = 0, system_mask = 0;
        if (!GetProcessAffinityMask(handle_.h, &process_mask, &system_mask)) return std::nullopt;
        return uint64_t(process_mask);
    }
    uint32_t set_affinity_mask(uint64_t mask) override {
        return SetProcessAffinityMask(handle_.h, DWORD_PTR(mask)) ? 0 : GetLastError();
    }
    uint32_t set_priority_above_normal() override {
        return SetPriorityClass(handle_.h, ABOVE_NORMAL_PRIORITY_CLASS) ? 0 : GetLastError();
    }
    std::optional<uint64_t> start_time() override {
        FILETIME created{}, exited{}, kernel{}, user{};
        if (!GetProcessTimes(handle_.h, &created, &exited, &kernel, &user)) return std::nullopt;
        return (uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    }
    bool has_ended() override {
        DWORD code = 0;
        return GetExitCodeProcess(handle_.h, &code) && code != STILL_ACTIVE;
    }
    // The mask covers the process's own processor group, as SetProcessAffinityMask does.
    std::optional<ProcessSettings> settings() override {
        const std::optional<uint64_t> mask = affinity_mask();
        const DWORD priority = GetPriorityClass(handle_.h);
        if (!mask || priority == 0) return std::nullopt;
        ProcessSettings s;
        for (int c = 0; c < 64; ++c) {
            if (*mask & (uint64_t{1} << c)) s.cpus.push_back(c);
        }
        s.priority = int32_t(priority);
        return s;
    }
    uint32_t restore_settings(const ProcessSettings& s) override {
        uint64_t mask = 0;
        for (int c : s.cpus) {
            if (c >= 0 && c < 64) mask |= uint64_t{1} << c;
        }
        if (mask == 0 || !restorable_class(DWORD(s.priority))) return ERROR_INVALID_PARAMETER;
        const uint32_t affinity = set_affinity_mask(mask);
        const uint32_t priority = SetPriorityClass(handle_.h, DWORD(s.priority)) ? 0 : GetLastError();
        return affinity ? affinity : priority;
    }

private:
    Handle handle_;
};

std::string error_text(const char* call, LONG code) { return std::string(call) + " err=" + std::to_string(code); }

}  // namespace

std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::optional<std::vector<ProcessEntry>> Win32Os::list_processes() {
    Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid()) return std::nullopt;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    std::vector<ProcessEntry> list;
    for (BOOL ok = Process32FirstW(snapshot.h, &entry); ok; ok = Process32NextW(snapshot.h, &entry)) {
        list.push_back({entry.th32ProcessID, narrow(entry.szExeFile)});
    }
    return list;
}

OpenResult Win32Os::open_process(uint32_t pid, uint32_t access) {
    HANDLE h = OpenProcess(access, FALSE, pid);
    if (!h) return {nullptr, GetLastError()};
    return {std::make_unique<Win32Process>(h), 0};
}

bool Win32Os::enable_debug_privilege() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw)) return false;
    Handle token(raw);
    TOKEN_PRIVILEGES tp{};
    if (!LookupPrivilegeValueW(nullptr, L"SeDebugPrivilege", &tp.Privileges[0].Luid)) return false;
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // Success with a partial grant sets ERROR_NOT_ALL_ASSIGNED: only 0 counts.
    SetLastError(0);
    const BOOL ok = AdjustTokenPrivileges(token.h, FALSE, &tp, sizeof tp, nullptr, nullptr);
    return ok && GetLastError() == 0;
}

CoreQueryResult Win32Os::query_processor_cores(uint8_t* buffer, uint32_t& length) {
    DWORD len = length;
    SetLastError(0);
    const BOOL ok = GetLogicalProcessorInformationEx(
        RelationProcessorCore, reinterpret_cast<PSYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX>(buffer), &len);
    const uint32_t error = ok ? 0 : GetLastError();
    length = len;
    return {ok != FALSE, error};
}

uint32_t Win32Os::logical_processor_count() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors;
}

std::wstring powercfg_path() {
    wchar_t dir[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    return std::wstring(dir, n) + L"\\powercfg.exe";
}

CommandResult Win32Os::run_powercfg(const std::vector<std::string>& args) {
    CommandResult result;
    const std::wstring program = powercfg_path();
    if (program.empty()) return result;
    std::vector<std::wstring> argv{program};
    for (const std::string& a : args) argv.push_back(widen(a));
    std::wstring command_line = velmora::platform::win32::build_windows_command_line(argv);

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_raw = nullptr, write_raw = nullptr;
    if (!CreatePipe(&read_raw, &write_raw, &inherit, 0)) return result;
    Handle read_end(read_raw), write_end(write_raw);
    SetHandleInformation(read_end.h, HANDLE_FLAG_INHERIT, 0);
    Handle null_in(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr));

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    si.hStdInput = null_in.h;
    si.hStdOutput = write_end.h;
    si.hStdError = null_in.h;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &si, &pi)) {
        return result;
    }
    Handle process(pi.hProcess), thread(pi.hThread);
    CloseHandle(write_end.h);  // our copy: the reader sees the end when the child's goes
    write_end.h = nullptr;
    result.started = true;

    std::string output;
    std::thread reader([&] {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(read_end.h, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            if (output.size() < (1u << 20)) output.append(buffer, got);
        }
    });
    if (WaitForSingleObject(process.h, DWORD(powercfg_timeout_ms_)) != WAIT_OBJECT_0) {
        result.timed_out = true;
        TerminateProcess(process.h, 1);
        WaitForSingleObject(process.h, 5000);
    }
    reader.join();
    DWORD code = 1;
    if (!result.timed_out && GetExitCodeProcess(process.h, &code)) result.exit_code = int(code);
    result.output = std::move(output);
    return result;
}

bool Win32Os::is_power_scheme_name(const std::string& t) const {
    if (t.size() != 36) return false;
    for (size_t i = 0; i < t.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? t[i] != '-' : !std::isxdigit(static_cast<unsigned char>(t[i]))) return false;
    }
    return true;
}

// "/list" prints every scheme with its GUID; the high-performance one has a fixed GUID.
std::optional<bool> Win32Os::high_performance_offered() {
    const CommandResult r = run_powercfg({"/list"});
    if (!r.started || r.timed_out || r.exit_code != 0) return std::nullopt;
    std::string text = r.output;
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text.find("8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c") != std::string::npos;
}

std::optional<std::vector<std::string>> Win32Os::registry_subkeys(const std::string& path) {
    Key key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, widen(path).c_str(), 0, KEY_READ, &key.h) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    DWORD count = 0, longest = 0;
    if (RegQueryInfoKeyW(key.h, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    std::vector<wchar_t> name(longest + 2);
    for (DWORD i = 0; i < count; ++i) {
        DWORD len = DWORD(name.size());
        if (RegEnumKeyExW(key.h, i, name.data(), &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
        names.push_back(narrow(std::wstring(name.data(), len)));
    }
    return names;
}

RegRead Win32Os::registry_read(const std::string& path, const std::string& name) {
    RegRead result;
    Key key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, widen(path).c_str(), 0, KEY_QUERY_VALUE, &key.h) != ERROR_SUCCESS) {
        return result;
    }
    result.key_opened = true;
    const std::wstring wname = widen(name);
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.h, wname.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return result;
    std::vector<BYTE> data(size + 4, 0);  // room for a missing terminator
    if (RegQueryValueExW(key.h, wname.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS) return result;
    RegValue value;
    if (type == REG_DWORD && size == sizeof(DWORD)) {
        value.type = RegType::Dword;
        std::memcpy(&value.dword, data.data(), sizeof(DWORD));
    } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
        value.type = RegType::String;
        value.strings.push_back(narrow(reinterpret_cast<const wchar_t*>(data.data())));
    } else if (type == REG_MULTI_SZ) {
        value.type = RegType::MultiString;
        const auto* p = reinterpret_cast<const wchar_t*>(data.data());
        const auto* end = p + size / sizeof(wchar_t);
        while (p < end && *p) {
            const std::wstring s(p);
            value.strings.push_back(narrow(s));
            p += s.size() + 1;
        }
    }
    result.value = value;
    return result;
}

std::string Win32Os::registry_write_dword(const std::string& path, const std::string& name, uint32_t v) {
    Key key;
    const LONG open = RegOpenKeyExW(HKEY_LOCAL_MACHINE, widen(path).c_str(), 0, KEY_SET_VALUE, &key.h);
    if (open != ERROR_SUCCESS) return error_text("RegOpenKeyEx", open);
    const DWORD value = v;
    const LONG set = RegSetValueExW(key.h, widen(name).c_str(), 0, REG_DWORD,
                                    reinterpret_cast<const BYTE*>(&value), sizeof value);
    return set == ERROR_SUCCESS ? std::string() : error_text("RegSetValueEx", set);
}

bool Win32Os::registry_delete_value(const std::string& path, const std::string& name) {
    Key key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, widen(path).c_str(), 0, KEY_SET_VALUE, &key.h) != ERROR_SUCCESS) return false;
    return RegDeleteValueW(key.h, widen(name).c_str()) == ERROR_SUCCESS;
}

}  // namespace velmora::optimizer::win32
