#include "optimizer_helper/program_host.h"
#include "optimizer_helper/win32/win32_os.h"
#include "optimizer_helper/window/window_entry.h"
#include "platform/win32/windows_command_line.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>

namespace velmora::optimizer {

namespace {
std::vector<std::wstring> wide_arguments() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::wstring> args;
    for (int i = 1; argv && i < argc; ++i) args.emplace_back(argv[i]);
    if (argv) LocalFree(argv);
    return args;
}

std::filesystem::path module_path() {
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    buffer.resize(n);
    return std::filesystem::path(buffer);
}
}  // namespace

ProgramHost make_program_host(int, char**) {
    ProgramHost host;
    host.os = std::make_unique<win32::Win32Os>();
    for (const std::wstring& a : wide_arguments()) host.arguments.push_back(win32::narrow(a));
    host.program_path = module_path();
    if (const wchar_t* dir = _wgetenv(L"VELMORA_DATA_DIR"); dir && *dir) host.env_data_dir = std::filesystem::path(dir);
    if (const wchar_t* token = _wgetenv(L"VELMORA_STOP_TOKEN"); token && *token) host.stop_token = win32::narrow(token);
    host.needs_elevation = !IsUserAnAdmin();  // restart elevated when not administrator
    return host;
}

bool relaunch_elevated(const ProgramHost& host) {
    const std::wstring params = velmora::platform::win32::build_windows_command_line(wide_arguments());
    const HINSTANCE r = ShellExecuteW(nullptr, L"runas", host.program_path.c_str(), params.c_str(), nullptr,
                                      SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(r) > 32;
}

void* load_window_mode(const ProgramHost& host) {
    // The window module needs the Qt DLLs beside the main program, two folders up
    // (program folder, resources, optimizer_helper).
    std::filesystem::path program_dir = host.program_path.parent_path().parent_path().parent_path();
    if (const wchar_t* base = _wgetenv(L"VELMORA_BASE_DIR"); base && *base) program_dir = base;
    SetDllDirectoryW(program_dir.c_str());
    const auto module = host.program_path.parent_path() / L"ragexe_cpu_assigner_window.dll";
    HMODULE h = LoadLibraryExW(module.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return h ? reinterpret_cast<void*>(GetProcAddress(h, VELMORA_ASSIGNER_WINDOW_ENTRY)) : nullptr;
}

void show_message(const std::string& text) {
    MessageBoxW(nullptr, win32::widen(text).c_str(), L"Ragexe CPU 분배기", MB_OK | MB_ICONWARNING);
}

}  // namespace velmora::optimizer
