#pragma once

// Elevation and shell registration, Win32 and std types only.

#include <string>
#include <vector>

namespace velmora::platform::win32 {

// Whether the process runs with administrator rights; a failing query is "no".
bool is_user_admin();
// Starts `argv[0]` through the shell's "runas" verb; every element of argv,
// the program path first, goes into the parameters, quoted by the Windows
// command-line rules. False when the shell refused (including a declined prompt).
bool relaunch_elevated(const std::vector<std::wstring>& argv);
// Sets the explicit application user model id of the process.
bool set_app_user_model_id(const std::wstring& id);

}  // namespace velmora::platform::win32
