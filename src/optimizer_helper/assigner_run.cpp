#include "optimizer_helper/assigner_run.h"

#include "optimizer_helper/affinity_assigner.h"
#include "optimizer_helper/atomic_file.h"
#include "optimizer_helper/text_utils.h"

#include <algorithm>
#include <exception>
#include <system_error>

namespace velmora::optimizer {

namespace {

// A stop file this run cannot delete is remembered by its time stamp, so that
// only a stop request written after the start ends the run.
std::optional<std::filesystem::file_time_type> stamp_of(const std::filesystem::path& p) {
    std::error_code ec;
    const auto t = std::filesystem::last_write_time(p, ec);
    if (ec) return std::nullopt;
    return t;
}

}  // namespace

AssignerPaths resolve_assigner_paths(const std::optional<std::filesystem::path>& env_data_dir,
                                     const std::filesystem::path& program_path) {
    AssignerPaths p;
    if (env_data_dir && !env_data_dir->empty()) {
        p.data_dir = *env_data_dir;
    } else {
        std::filesystem::path base = program_path.parent_path();
        if (base.filename() == "optimizer_helper") base = base.parent_path();
        p.data_dir = base / "data";
    }
    p.cache_dir = p.data_dir / "cache";
    p.backup_dir = p.data_dir / "backup";
    p.stop_file = p.cache_dir / "optimizer_helper.stop";
    p.lock_file = p.cache_dir / "optimizer_helper.lock";
    return p;
}

void create_assigner_folders(const AssignerPaths& paths) {
    std::error_code ec;
    std::filesystem::create_directories(paths.data_dir, ec);
    std::filesystem::create_directories(paths.cache_dir, ec);
    std::filesystem::create_directories(paths.backup_dir, ec);
}

bool has_headless_argument(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& a) { return ascii_lower(trim(a)) == "--headless"; });
}

bool has_recover_argument(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& a) { return ascii_lower(trim(a)) == "--recover"; });
}

int run_recovery(OsInterface& os, const AssignerPaths& paths, const Logger& log) {
    SystemTuning tuning(os, paths.backup_dir, log);
    tuning.recover_stale_optimizer_state();
    ProcessOpener opener(os);
    ClientOriginals clients(opener, paths.backup_dir, log);
    const bool clients_left = !clients.recover_stale();
    const bool left = !tuning.backups().read_fast_ping().empty() || tuning.backups().read_power_scheme();
    return left || clients_left ? 2 : 0;
}

int run_headless(OsInterface& os, const AssignerPaths& paths, const std::function<void(int)>& sleep_ms,
                 const Logger& log, const std::optional<std::string>& stop_token,
                 const std::function<bool()>& parent_gone) {
    const Logger sink = log ? log : Logger([](const std::string&) {});
    const bool addressed_to_us =
        stop_token && !stop_token->empty() &&
        trim(read_whole_file(paths.stop_file).value_or("")) == "stop " + *stop_token;
    if (!addressed_to_us) remove_file(paths.stop_file);
    const auto stale_stamp =
        !addressed_to_us && file_exists(paths.stop_file) ? stamp_of(paths.stop_file) : std::nullopt;
    auto stop_requested = [&] {
        if (!file_exists(paths.stop_file)) return false;
        return !stale_stamp || stamp_of(paths.stop_file) != stale_stamp;
    };

    bool orphaned = false;
    auto should_end = [&] {
        if (parent_gone && parent_gone()) orphaned = true;
        return orphaned || stop_requested();
    };

    int status = 0;
    std::optional<AffinityAssigner> assigner;
    try {
        assigner.emplace(os, paths.backup_dir, sink);
        while (!should_end()) {
            assigner->tick();
            for (int waited = 0; waited < std::max(100, POLL_INTERVAL_MS) && !should_end();
                 waited += STOP_CHECK_MS) {
                sleep_ms(STOP_CHECK_MS);
            }
        }
        if (orphaned) sink("시작한 프로그램 종료 감지: 복구 후 종료");
    } catch (const std::exception& e) {
        sink(std::string("예외 발생: ") + e.what());
        status = 1;
    } catch (...) {
        status = 1;
    }
    if (assigner) {
        try {
            assigner->restore_clients();
        } catch (...) {
        }
        try {
            assigner->disable_performance_mode();
        } catch (...) {
        }
    }
    remove_file(paths.stop_file);
    return status;
}

}  // namespace velmora::optimizer
