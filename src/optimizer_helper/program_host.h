#pragma once

#include "optimizer_helper/os_interface.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::optimizer {

// What main needs from the system it runs on, beside the assigner's interface.
struct ProgramHost {
    std::unique_ptr<OsInterface> os;
    std::vector<std::string> arguments;  // UTF-8, after the program name
    std::filesystem::path program_path;
    std::optional<std::filesystem::path> env_data_dir;  // VELMORA_DATA_DIR
    std::optional<std::string> stop_token;              // VELMORA_STOP_TOKEN, set by the controller
    bool needs_elevation = false;  // not elevated where elevation is required
};

ProgramHost make_program_host(int argc, char** argv);
// Starts the program again elevated with the same arguments; false when refused.
bool relaunch_elevated(const ProgramHost& host);
// Loads the window-mode module; null when it (or its toolkit) is missing.
void* load_window_mode(const ProgramHost& host);
// Writes a message where the user sees it (a message box without a console).
void show_message(const std::string& text);

}  // namespace velmora::optimizer
