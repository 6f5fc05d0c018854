#include "optimizer_helper/linux/linux_os.h"
#include "optimizer_helper/program_host.h"
#include "optimizer_helper/window/window_entry.h"

#include <cstdlib>
#include <dlfcn.h>
#include <iostream>
#include <system_error>

namespace velmora::optimizer {

ProgramHost make_program_host(int argc, char** argv) {
    ProgramHost host;
    host.os = std::make_unique<linux_os::LinuxOs>();
    for (int i = 1; i < argc; ++i) host.arguments.emplace_back(argv[i]);
    std::error_code ec;
    host.program_path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) host.program_path = std::filesystem::absolute(argv[0], ec);
    if (const char* dir = std::getenv("VELMORA_DATA_DIR"); dir && *dir) host.env_data_dir = dir;
    if (const char* token = std::getenv("VELMORA_STOP_TOKEN"); token && *token) host.stop_token = token;
    return host;  // nothing here needs administrator rights
}

bool relaunch_elevated(const ProgramHost&) { return false; }

void* load_window_mode(const ProgramHost& host) {
    const auto module = host.program_path.parent_path() / "libragexe_cpu_assigner_window.so";
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle ? dlsym(handle, VELMORA_ASSIGNER_WINDOW_ENTRY) : nullptr;
}

void show_message(const std::string& text) { std::cerr << text << std::endl; }

}  // namespace velmora::optimizer
