/*
 * Waits for a process to end or a file to become free, starts a program, and reads this process's
 * command line, through Win32 calls. The functions share no state of their own, and a handle
 * opened here is closed before the function returns. One order matters: a variable given to
 * set_environment reaches a program only if it is set before start_program, because the child
 * inherits this process's environment.
 */
#include "updater_platform.h"

#include <windows.h>

#include <string>

namespace velmora::updater {

bool wait_for_exit(long pid, int timeout_ms) {
    HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!h) return true;  // already gone
    const DWORD r = ::WaitForSingleObject(h, DWORD(timeout_ms));
    ::CloseHandle(h);
    return r == WAIT_OBJECT_0;
}

bool wait_until_replaceable(const std::filesystem::path& file, int timeout_ms) {
    // Counts only the time slept, and tries once before looking at the limit. With timeout_ms 250
    // it tries at 0, 100, 200 and 300, then gives up; with 0 it tries exactly once.
    for (int waited = 0;; waited += 100) {
        // A running executable cannot be opened for writing without sharing.
        HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            ::CloseHandle(h);
            return true;
        }
        if (::GetLastError() == ERROR_FILE_NOT_FOUND) return true;
        if (waited >= timeout_ms) return false;
        ::Sleep(100);
    }
}

bool start_program(const std::filesystem::path& exe, const std::filesystem::path& cwd) {
    // The quotes keep a path with spaces together as the child's first argument. The text lives in
    // a local wstring because CreateProcessW may write into the command line buffer, so a constant
    // string must not be passed.
    std::wstring cmd = L"\"" + exe.wstring() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          cwd.c_str(), &si, &pi))
        return false;
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return true;
}

void sleep_ms(int ms) { ::Sleep(DWORD(ms)); }

void set_environment(const char* name, const char* value) { ::SetEnvironmentVariableA(name, value); }

}  // namespace velmora::updater

#include <shellapi.h>

namespace velmora::updater {
std::vector<std::filesystem::path> program_arguments(int, char**) {
    std::vector<std::filesystem::path> out;
    int n = 0;
    // The wide command line keeps characters that the narrow argv could lose. The program's own
    // name stays at index 0, and a failed split gives an empty list.
    if (LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &n)) {
        for (int i = 0; i < n; ++i) out.emplace_back(argv[i]);
        ::LocalFree(argv);
    }
    return out;
}
}  // namespace velmora::updater
