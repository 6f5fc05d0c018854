// The updater carried in each update archive:
//   updater <installed program> <new program> <installed version>
// It waits for the installed program to end, checks the signed release once
// more, copies the new program's folder over the installed one with a backup
// of every replaced file (rolled back on any failure), starts the program again
// and removes the temporary folder.
//   updater --undo <installed program>
// Undoes an install that was cut short (a kill, a crash, a power cut), after the
// program that found it has ended, and starts the program again.
#include "update/file_swap.h"
#include "update/update_result.h"
#include "updater_platform.h"
#ifndef VELMORA_UPDATER_WITHOUT_RELEASE_CHECK
#include "update/release_manifest.h"
#include "updater_release_check.h"
#endif

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using namespace velmora;

namespace {
constexpr int WAIT_FOR_EXIT_MS = 60000;
constexpr int WAIT_FOR_FILES_MS = 30000;
constexpr int WAIT_FOR_HEALTHY_START_MS = 90000;

long env_number(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::strtol(v, nullptr, 10) : 0;
}

std::string utf8(const fs::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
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

// The program must not put back files it has loaded itself (on Windows its
// DLLs cannot be replaced while it runs): it hands the undo over and ends.
int undo_interrupted_install(const fs::path& old_exe, const fs::path& self) {
    const fs::path target = old_exe.parent_path();
    if (const long pid = env_number("VELMORA_UPDATE_WAIT_PID"); pid > 0 &&
        !updater::wait_for_exit(pid, WAIT_FOR_EXIT_MS)) {
        std::cerr << "updater: the program is still running; nothing was undone\n";
        return 3;
    }
    int status = 0;
    {
        const auto lock = file_swap::InstallLock::try_take(target);
        if (!lock) {
            // An install runs: its updater starts the program when it ends.
            std::cerr << "updater: another install is running in " << target << "\n";
            return 6;
        }
        updater::wait_until_replaceable(old_exe, WAIT_FOR_FILES_MS);
        std::string left;
        file_swap::roll_back_interrupted(target, &left);
        if (!left.empty()) {
            std::cerr << "updater: not yet put back: " << left << "\n";
            update_result::write(target, {"", "중단된 업데이트를 모두 되돌리지 못했습니다. "
                                              "다음 실행 때 다시 되돌립니다.\n(" + left + ")"});
            // The program runs as it is this time instead of handing over again
            // at once; its next start retries.
            updater::set_environment("VELMORA_UNDO_RETRIED", "1");
            status = 1;
        }
    }
    updater::start_program(old_exe, target);
    remove_temp_folder(self, target);
    return status;
}

int main(int argc, char** argv) {
    const auto args = updater::program_arguments(argc, argv);
    if (args.size() == 3 && args[1] == "--undo") {
        std::error_code ec;
        return undo_interrupted_install(fs::absolute(args[2], ec), fs::absolute(args[0], ec));
    }
    if (args.size() != 4) {
        std::cerr << "usage: updater <installed program> <new program> <installed version>\n"
                     "       updater --undo <installed program>\n";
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

    // Held until the updater ends: no second updater and no start-up undo
    // touches the folder meanwhile.
    const auto lock = file_swap::InstallLock::try_take(target);
    if (!lock) {
        std::cerr << "updater: another install is running in " << target << "; nothing was changed\n";
        return 6;
    }

    std::string new_version;  // from the signed manifest
    file_swap::InstallChecks checks;
#ifndef VELMORA_UPDATER_WITHOUT_RELEASE_CHECK
    std::map<std::string, std::string> signed_files;  // by name inside the archive
    if (const std::string refused = updater::check_staged_release(
            update_temp_folder(new_exe), utf8(args[3]), new_version, signed_files);
        !refused.empty()) {
        std::cerr << "updater: " << refused << "; nothing was changed\n";
        updater::start_program(old_exe, target);
        remove_temp_folder(new_exe, target);
        return 5;
    }
    // The unpacked files sit in a folder the program wrote a while ago: each
    // one is held against the signed archive again, as it is copied.
    const std::u8string rel_source =
        fs::relative(source, update_temp_folder(new_exe) / "extracted", ec).generic_u8string();
    const std::string prefix(rel_source.begin(), rel_source.end());
    const auto archive_name = [prefix](const std::string& name) {
        return prefix.empty() || prefix == "." ? name : prefix + "/" + name;
    };
    checks.names = [&](const std::vector<std::string>& names) -> std::string {
        std::size_t inside = 0;
        for (const auto& [name, hash] : signed_files)
            if (prefix.empty() || prefix == "." || name.rfind(prefix + "/", 0) == 0) ++inside;
        for (const std::string& n : names)
            if (!signed_files.count(archive_name(n))) return "a file the release does not hold: " + n;
        if (inside != names.size()) return "files of the release are missing";
        return {};
    };
    checks.copied = [&](const std::string& name, const fs::path& copy) -> std::string {
        const auto it = signed_files.find(archive_name(name));
        if (it == signed_files.end() || release::file_sha256(copy) != it->second)
            return "a file differs from the signed release: " + name;
        return {};
    };
#endif

    std::function<void(std::size_t)> after_file;
#ifdef VELMORA_UPDATER_TEST_HOOKS
    // Test build only: stop after this many files and wait to be killed.
    const long pause_after = env_number("VELMORA_UPDATER_PAUSE_AFTER");
    after_file = [&](std::size_t done) {
        if (pause_after <= 0 || long(done) != pause_after) return;
        std::ofstream(file_swap::state_dir(target) / "paused") << done;
        for (;;) updater::sleep_ms(1000);
    };
#endif
    int health_wait_ms = WAIT_FOR_HEALTHY_START_MS;
#ifdef VELMORA_UPDATER_TEST_HOOKS
    if (const long ms = env_number("VELMORA_UPDATER_HEALTH_MS"); ms > 0) health_wait_ms = int(ms);
#endif

    const std::string err =
        file_swap::install_tree_uncommitted(source, target, new_exe.filename(), after_file, checks);
    if (!err.empty()) {
        std::cerr << "updater: " << err << "\n";
        update_result::write(
            target, {new_version, file_swap::rollback_pending(target)
                                      ? "새 버전을 설치하지 못했고 이전 버전으로 모두 되돌리지 못했습니다. "
                                        "다음 실행 때 다시 되돌립니다.\n(" + err + ")"
                                      : "새 버전을 설치하지 못해 이전 버전을 그대로 두었습니다.\n(" + err + ")"});
        updater::start_program(old_exe, target);
        remove_temp_folder(new_exe, target);
        return 1;
    }

    // The old version stays on the disk until the new one says it started
    // well (its settings window is up).
    const fs::path installed = target / new_exe.filename();
    bool healthy = updater::start_program(installed, target);
    for (int waited = 0; healthy && !file_swap::healthy_start_reported(target);
         waited += 100) {
        if (waited >= health_wait_ms) healthy = false;
        else updater::sleep_ms(100);
    }
    if (healthy) {
        const std::string commit_err = file_swap::commit(target);
        if (!commit_err.empty()) std::cerr << "updater: " << commit_err << "\n";
        remove_temp_folder(new_exe, target);
        return commit_err.empty() ? 0 : 1;
    }
    std::string left;
    file_swap::roll_back_interrupted(target, &left);
    std::cerr << "updater: the new version did not start; "
              << (left.empty() ? "the old version is back\n" : "not yet put back: " + left + "\n");
    update_result::write(
        target, {new_version, left.empty()
                                  ? "새 버전이 정상적으로 시작되지 않아 이전 버전으로 되돌렸습니다."
                                  : "새 버전이 정상적으로 시작되지 않았고 이전 버전으로 모두 되돌리지 "
                                    "못했습니다. 다음 실행 때 다시 되돌립니다.\n(" + left + ")"});
    updater::start_program(old_exe, target);
    remove_temp_folder(new_exe, target);
    return 4;
}
