/*
 * Remembers how each client was set before it was changed and gives those settings back. An
 * original is stored in memory and in the backup file by remember(), and leaves both when its
 * client is restored or found to be gone. Process ids can be reused, so a client is recognised by
 * its id together with its start time before anything is restored. Recovery loads the file into
 * memory and then takes the same path as a normal restore.
 */
#include "optimizer_helper/client_originals.h"

#include "optimizer_helper/text_utils.h"

#include <algorithm>

namespace velmora::optimizer {

ClientOriginals::ClientOriginals(ProcessOpener& opener, const std::filesystem::path& backup_dir, Logger log)
    : opener_(opener), backups_(backup_dir), log_(log ? std::move(log) : Logger([](const std::string&) {})) {}

// A failure to write is ignored: memory still allows the restore within this run.
void ClientOriginals::save() { backups_.write(originals_); }

// Leaves the opened process in `process`, so the caller restores through the very handle that was
// checked and not through a second lookup of the id.
ClientOriginals::Identity ClientOriginals::identify(uint32_t pid, const ClientOriginal& original,
                                                    std::unique_ptr<OsProcess>& process, std::string& error) {
    uint32_t code = 0;
    process = opener_.open(pid, PROCESS_QUERY_INFORMATION | PROCESS_SET_INFORMATION, error, &code);
    // Windows gives the invalid parameter error for an id that no process has. Other errors, such
    // as denied access, prove nothing about its end, so the original must be kept.
    if (!process) return code == ERROR_INVALID_PARAMETER_CODE ? Identity::Ended : Identity::Unknown;
    // An ended process can still be opened while some handle to it remains, so a successful open
    // does not show that it is running.
    if (process->has_ended()) return Identity::Ended;
    const std::optional<uint64_t> start = process->start_time();
    if (!start) {
        error = "시작 시각 읽기 실패";
        return Identity::Unknown;
    }
    return *start == original.start_time ? Identity::Same : Identity::Other;
}

std::string ClientOriginals::remember(uint32_t pid) {
    std::string error;
    const auto process = opener_.open(pid, PROCESS_QUERY_INFORMATION, error);
    if (!process) return error;
    const std::optional<uint64_t> start = process->start_time();
    if (!start) return "시작 시각 읽기 실패";
    const auto held = originals_.find(pid);
    // The held original wins for the same process, because its present settings may already be the
    // assigner's. A different start time means the id was reused, and the entry is replaced below.
    if (held != originals_.end() && held->second.start_time == *start) return "";
    const std::optional<ProcessSettings> settings = process->settings();
    if (!settings) return "원래 설정 읽기 실패";
    originals_[pid] = {*start, *settings};
    save();  // on disk before the first change, so a kill right after it is recoverable
    return "";
}

void ClientOriginals::forget_ended(const std::vector<uint32_t>& alive_pids) {
    bool changed = false;
    for (auto it = originals_.begin(); it != originals_.end();) {
        std::unique_ptr<OsProcess> process;
        std::string error;
        const bool listed = std::find(alive_pids.begin(), alive_pids.end(), it->first) != alive_pids.end();
        const Identity who = listed ? Identity::Same : identify(it->first, it->second, process, error);
        // Unknown is kept: a client that cannot be examined may still be running with changed
        // settings.
        if (who == Identity::Ended || who == Identity::Other) {
            it = originals_.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (changed) save();
}

bool ClientOriginals::restore_all() {
    if (originals_.empty()) return true;
    ClientBackup left;
    for (const auto& [pid, original] : originals_) {
        const std::string who = "PID " + std::to_string(pid);
        std::unique_ptr<OsProcess> process;
        std::string error;
        // The continue statements move on to the next client; only Same leaves the switch and
        // reaches the restore below.
        switch (identify(pid, original, process, error)) {
        case Identity::Ended:
            log_(who + " 종료됨: 복구 건너뜀");
            continue;
        case Identity::Other:
            log_(who + " 다른 프로세스: 복구 건너뜀");
            continue;
        case Identity::Unknown:
            log_(who + " 원래 설정 복구 실패: " + error);
            left.emplace(pid, original);
            continue;
        case Identity::Same:
            break;
        }
        const uint32_t err = process->restore_settings(original.settings);
        if (err == 0) {
            log_(who + " 원래 설정 복구");
        } else {
            log_(who + " 원래 설정 복구 실패: err=" + std::to_string(err));
            left.emplace(pid, original);
        }
    }
    // Only failures remain, in memory and on disk. With one client restored, one ended and one
    // failed, a single entry is kept and the result is false; with none left, saving removes the
    // file.
    originals_ = std::move(left);
    save();
    return originals_.empty();
}

bool ClientOriginals::recover_stale() {
    std::vector<std::string> refused;
    // Replaces whatever is in memory, so this has to run before the first remember().
    originals_ = backups_.read(&refused);
    for (const std::string& key : refused) log_("클라이언트 백업 항목 거부: " + printable(key));
    if (originals_.empty()) {
        save();  // damaged leftovers hold nothing to restore
        return true;
    }
    log_("이전 강제종료 클라이언트 복구 시작");
    // Entries that fail here stay in originals_, so a restore_all() later in the same run tries
    // them again.
    const bool complete = restore_all();
    log_(complete ? "이전 강제종료 클라이언트 복구 완료" : "이전 강제종료 클라이언트 복구 일부 실패: 백업 보관");
    return complete;
}

}  // namespace velmora::optimizer
