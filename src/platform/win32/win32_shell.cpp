#include "platform/win32/win32_shell.h"

#include "platform/win32/windows_command_line.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace velmora::platform::win32 {

bool is_user_admin() { return IsUserAnAdmin() != FALSE; }

bool relaunch_elevated(const std::vector<std::wstring>& argv) {
    if (argv.empty() || argv.front().empty()) return false;
    const std::wstring parameters = build_windows_command_line(argv);
    const HINSTANCE result = ShellExecuteW(nullptr, L"runas", argv.front().c_str(),
                                           parameters.c_str(), nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool set_app_user_model_id(const std::wstring& id) {
    return SUCCEEDED(SetCurrentProcessExplicitAppUserModelID(id.c_str()));
}

}  // namespace velmora::platform::win32
