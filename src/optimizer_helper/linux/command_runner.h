#pragma once

#include "optimizer_helper/os_interface.h"

#include <string>
#include <vector>

namespace velmora::optimizer::linux_os {

// Runs `argv` (no shell), collects its standard output and ends it after
// `timeout_ms`. started=false when the program cannot be run.
CommandResult run_command(const std::vector<std::string>& argv, int timeout_ms);

// The program's path found through PATH (or as given when it has a "/"), or "".
std::string find_program(const std::string& name);

}  // namespace velmora::optimizer::linux_os
