#pragma once

#include <filesystem>
#include <vector>

// The few process and file facts the updater needs from the system.
namespace velmora::updater {

// Waits until process `pid` has ended; false when it still runs after `timeout_ms`.
bool wait_for_exit(long pid, int timeout_ms);
// Waits until `file` can be replaced (on Windows a running program's files
// cannot); false after `timeout_ms`.
bool wait_until_replaceable(const std::filesystem::path& file, int timeout_ms);
// Starts `exe` on its own, in folder `cwd`, without waiting for it.
bool start_program(const std::filesystem::path& exe, const std::filesystem::path& cwd);
void sleep_ms(int ms);
// Sets a variable of this process's environment, which the programs it starts inherit.
void set_environment(const char* name, const char* value);

}  // namespace velmora::updater

namespace velmora::updater {
// The program's arguments as paths (wide on Windows, so any folder name works).
std::vector<std::filesystem::path> program_arguments(int argc, char** argv);
}  // namespace velmora::updater
