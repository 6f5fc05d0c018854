#pragma once

// The window mode lives in a module of its own so that the headless mode
// starts without any window toolkit installed.

namespace velmora::optimizer {
class OsInterface;
struct AssignerPaths;
}  // namespace velmora::optimizer

#define VELMORA_ASSIGNER_WINDOW_ENTRY "velmora_assigner_window_main"

extern "C" {
typedef int (*VelmoraAssignerWindowMain)(int argc, char** argv, velmora::optimizer::OsInterface* os,
                                         const velmora::optimizer::AssignerPaths* paths);
}
