#pragma once

#include <memory>

namespace velmora {

class SingleCopyLock;

// Phase A: rights, folder constants, the data folder's one-copy lock (kept in
// `lock` for the run), migration, configuration. Returns false when this
// process must end at once (an elevated copy takes over, or another copy runs
// for this data folder and was asked to show its settings window).
bool startup_phase_a(int argc, char** argv, std::unique_ptr<SingleCopyLock>& lock);

// Phase B: the application, its windows and the event loop; returns the exit code.
int startup_phase_b(int& argc, char** argv);
// Both phases, as every build of the program's main runs them, after --help
// and --version; a failed start-up is reported on standard error with status 1.
int run_program(int argc, char** argv);

// Fixes BASE/RES_BASE from the executable's folder and picks the data folder.
void init_folder_constants(const char* argv0);

}  // namespace velmora
