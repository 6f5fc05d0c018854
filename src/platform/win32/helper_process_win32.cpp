#include "platform/helper_process.h"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace velmora::platform {

namespace {

// The locked byte lies far past the process id written at the start, so that
// others can still read the id while the lock is held.
constexpr DWORD LOCK_OFFSET_HIGH = 0x7fffffff;

std::optional<int64_t> parse_pid(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || v <= 0 || v > 0xffffffffLL) return std::nullopt;
    return int64_t(v);
}

bool lock_byte(HANDLE h) {
    OVERLAPPED at{};
    at.OffsetHigh = LOCK_OFFSET_HIGH;
    return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != FALSE;
}

void unlock_byte(HANDLE h) {
    OVERLAPPED at{};
    at.OffsetHigh = LOCK_OFFSET_HIGH;
    UnlockFileEx(h, 0, 1, 0, &at);
}

HANDLE open_lock_file(const std::filesystem::path& file, DWORD access, DWORD disposition) {
    return CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// The system drops a process's file locks when it ends, however it ends.
bool InstanceLock::acquire(const std::filesystem::path& file) {
    if (held()) return true;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    HANDLE h = open_lock_file(file, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    if (h == INVALID_HANDLE_VALUE) return false;
    if (!lock_byte(h)) {
        CloseHandle(h);
        return false;
    }
    const std::string pid = std::to_string(GetCurrentProcessId());
    SetFilePointer(h, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(h);
    DWORD written = 0;
    WriteFile(h, pid.data(), DWORD(pid.size()), &written, nullptr);
    handle_ = reinterpret_cast<intptr_t>(h);
    return true;
}

InstanceLock::~InstanceLock() {
    if (held()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::optional<int64_t> instance_lock_holder(const std::filesystem::path& file) {
    HANDLE h = open_lock_file(file, GENERIC_READ, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    if (lock_byte(h)) {  // nobody holds it
        unlock_byte(h);
        CloseHandle(h);
        return std::nullopt;
    }
    char buffer[32] = {};
    DWORD got = 0;
    const BOOL ok = ReadFile(h, buffer, sizeof buffer - 1, &got, nullptr);
    CloseHandle(h);
    if (!ok || got == 0) return std::nullopt;
    return parse_pid(std::string(buffer, got));
}

bool end_process(int64_t pid) {
    HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, DWORD(pid));
    if (!h) return false;
    const bool ok = TerminateProcess(h, 1) != FALSE;
    if (ok) WaitForSingleObject(h, 5000);
    CloseHandle(h);
    return ok;
}

bool process_alive(int64_t pid) {
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!h) return GetLastError() == ERROR_ACCESS_DENIED;
    const bool alive = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return alive;
}

int64_t current_process_id() { return int64_t(GetCurrentProcessId()); }

ParentWatch ParentWatch::from_environment() {
    const wchar_t* text = _wgetenv(L"VELMORA_PARENT_PID");
    if (!text || !*text) return ParentWatch(std::nullopt);
    std::string narrow;
    for (const wchar_t* p = text; *p; ++p) narrow += *p < 128 ? char(*p) : '?';
    return ParentWatch(parse_pid(narrow));
}

// A handle keeps the parent's identity: once it has ended, the handle is
// signalled, even when its id is given to a new process.
ParentWatch::ParentWatch(std::optional<int64_t> parent_pid) : parent_(parent_pid) {
    if (!parent_) return;
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, DWORD(*parent_));
    if (h) {
        handle_ = reinterpret_cast<intptr_t>(h);
    } else {
        gone_at_start_ = true;
    }
}

ParentWatch::~ParentWatch() {
    if (handle_) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

ParentWatch::ParentWatch(ParentWatch&& other) noexcept
    : parent_(other.parent_), handle_(other.handle_), gone_at_start_(other.gone_at_start_) {
    other.handle_ = 0;
}

bool ParentWatch::parent_gone() const {
    if (!parent_) return false;
    if (gone_at_start_) return true;
    return WaitForSingleObject(reinterpret_cast<HANDLE>(handle_), 0) == WAIT_OBJECT_0;
}

}  // namespace velmora::platform
