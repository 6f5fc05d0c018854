// The updater carried in each update archive: updater <installed program> <new program>.
// It waits for the installed program to end, copies the new program's folder
// over the installed one with a backup of every replaced file (rolled back on
// any failure), starts the program again and removes the temporary folder.
#include "update/file_swap.h"
#include "updater_platform.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using namespace velmora;

namespace {
constexpr int WAIT_FOR_EXIT_MS = 60000;
constexpr int WAIT_FOR_FILES_MS = 30000;

long env_number(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::strtol(v, nullptr, 10) : 0;
}

// The "velmora_update_*" folder the program unpacked the update into.
fs::path update_temp_folder(const fs::path& new_exe) {
    for (fs::path p = new_exe.parent_path(); p.has_relative_path(); p = p.parent_path()) {
        if (p.filename().string().rfind("velmora_update_", 0) == 0) return p;
        if (p == p.parent_path()) break;
    }
    return {};
}

void remove_temp_folder(const fs::path& new_exe, const fs::path& target) {
    const fs::path tmp = update_temp_folder(new_exe);
    if (tmp.empty()) return;
    std::error_code ec;
    fs::current_path(target, ec);  // not inside the folder being removed
    fs::remove_all(tmp, ec);
    if (!ec) return;
    // Windows keeps a running executable, this updater's own, from being
    // deleted: remove everything else, deepest first. The program clears the
    // rest at a later update check.
    std::vector<fs::path> all;
    for (auto it = fs::recursive_directory_iterator(tmp, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        all.push_back(it->path());
    for (auto p = all.rbegin(); p != all.rend(); ++p) fs::remove(*p, ec);
    fs::remove(tmp, ec);
}
}  // namespace

int main(int argc, char** argv) {
    const auto args = updater::program_arguments(argc, argv);
    if (args.size() != 3) {
        std::cerr << "usage: updater <installed program> <new program>\n";
        return 2;
    }
    std::error_code ec;
    const fs::path old_exe = fs::absolute(args[1], ec);
    const fs::path new_exe = fs::absolute(args[2], ec);
    const fs::path target = old_exe.parent_path();
    const fs::path source = new_exe.parent_path();
    if (!fs::is_regular_file(new_exe, ec) || !fs::is_directory(target, ec) || source == target) {
        std::cerr << "updater: nothing to install from " << new_exe << " into " << target << "\n";
        return 2;
    }

    if (const long pid = env_number("VELMORA_UPDATE_WAIT_PID"); pid > 0) {
        if (!updater::wait_for_exit(pid, WAIT_FOR_EXIT_MS)) {
            std::cerr << "updater: the program is still running; nothing was changed\n";
            return 3;
        }
    }
    if (!updater::wait_until_replaceable(old_exe, WAIT_FOR_FILES_MS)) {
        std::cerr << "updater: the program's files stay in use; nothing was changed\n";
        return 3;
    }

    // Test hook: stop after this many files and wait to be killed.
    const long pause_after = env_number("VELMORA_UPDATER_PAUSE_AFTER");
    const std::string err = file_swap::install_tree(
        source, target, new_exe.filename(), [&](std::size_t done) {
            if (pause_after <= 0 || long(done) != pause_after) return;
            std::ofstream(file_swap::state_dir(target) / "paused") << done;
            for (;;) updater::sleep_ms(1000);
        });
    if (!err.empty()) {
        std::cerr << "updater: " << err << "; the installed program was left as it was\n";
        updater::start_program(old_exe, target);
        remove_temp_folder(new_exe, target);
        return 1;
    }
    const fs::path installed = target / new_exe.filename();
    const bool started = updater::start_program(installed, target);
    remove_temp_folder(new_exe, target);
    return started ? 0 : 4;
}
