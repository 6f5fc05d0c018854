#include "optimizer_helper/system_tuning.h"

#include "optimizer_helper/network_interfaces.h"
#include "optimizer_helper/os_interface.h"
#include "optimizer_helper/power_scheme.h"
#include "optimizer_helper/text_utils.h"

#include <algorithm>
#include <exception>

namespace velmora::optimizer {

namespace {

constexpr const char* HIGH_PERFORMANCE_SCHEME = "SCHEME_MIN";
constexpr const char* NO_DELAY = "TCPNoDelay";
constexpr const char* ACK_FREQUENCY = "TcpAckFrequency";
// The longest wait between switch-on attempts, in ticks (about two minutes).
constexpr int MAX_TICKS_ON_HOLD = 63;

// A value counts only as a REG_DWORD; any other type is treated as absent.
std::optional<uint32_t> read_dword(OsInterface& os, const std::string& path, const char* name) {
    const RegRead r = os.registry_read(path, name);
    if (r.value && r.value->type == RegType::Dword) return r.value->dword;
    return std::nullopt;
}

bool holds(const FastPingBackup& backup, const std::string& path) {
    return std::any_of(backup.begin(), backup.end(), [&](const auto& e) { return e.first == path; });
}

}  // namespace

SystemTuning::SystemTuning(OsInterface& os, std::filesystem::path backup_dir, Logger log)
    : os_(os), backups_(std::move(backup_dir)), log_(log ? std::move(log) : Logger([](const std::string&) {})) {}

FastPingBackup SystemTuning::stored_fast_ping() {
    std::vector<std::string> refused;
    FastPingBackup backup = backups_.read_fast_ping(&refused);
    for (const std::string& path : refused) log_("패핑 백업 항목 거부: " + printable(path));
    return backup;
}

// Only a name this program itself would have stored is ever switched back to.
std::optional<std::string> SystemTuning::stored_scheme() {
    const std::optional<std::string> scheme = backups_.read_power_scheme();
    if (!scheme || os_.is_power_scheme_name(*scheme)) return scheme;
    log_("전원 프로필 백업 거부: " + printable(*scheme));
    backups_.delete_power_scheme();
    return std::nullopt;
}

bool SystemTuning::attempt_due() {
    if (ticks_to_skip_ == 0) return true;
    --ticks_to_skip_;
    return false;
}

// 0, 1, 3, 7 … ticks between attempts, up to MAX_TICKS_ON_HOLD.
void SystemTuning::note_failed_attempt() {
    ++failed_attempts_;
    ticks_to_skip_ = std::min(MAX_TICKS_ON_HOLD, (1 << std::min(failed_attempts_ - 1, 6)) - 1);
}

void SystemTuning::switch_on_without_scheme() {
    performance_on_ = true;
    failed_attempts_ = 0;
    apply_fast_ping_with_backup();
    log_("고성능 모드 ON");
}

void SystemTuning::enable_performance_mode() {
    if (performance_on_ || !attempt_due()) return;
    if (scheme_not_offered_) {
        switch_on_without_scheme();
        return;
    }
    if (!os_.has_power_schemes()) {
        // Nothing to switch (no power-profile service); the rest still applies.
        log_("전원 프로필 서비스 없음: 전원 설정 건너뜀");
        switch_on_without_scheme();
        return;
    }
    // A backup a failed restore left behind still names the player's own
    // scheme; the one active now may be the tuned one.
    const std::optional<std::string> kept = stored_scheme();
    // Without the current scheme there would be no way back: do not switch.
    previous_scheme_ = kept ? kept : get_current_power_scheme_guid(os_);
    if (previous_scheme_ && !kept) backups_.write_power_scheme(*previous_scheme_);  // failure: memory still has it
    if (previous_scheme_ && set_active_power_scheme(os_, HIGH_PERFORMANCE_SCHEME)) {
        performance_on_ = true;
        failed_attempts_ = 0;
        apply_fast_ping_with_backup();
        log_("고성능 모드 ON");
        return;
    }
    const bool not_offered = previous_scheme_ && os_.high_performance_offered() == false;
    previous_scheme_.reset();
    if (!kept) backups_.delete_power_scheme();
    if (not_offered) {
        // No such scheme on this system: nothing to switch, now or later.
        log_("고성능 전원 프로필 없음: 전원 설정 건너뜀");
        scheme_not_offered_ = true;
        switch_on_without_scheme();
        return;
    }
    note_failed_attempt();
    log_("고성능 모드 ON 실패");
}

void SystemTuning::disable_performance_mode() {
    const bool was_on = performance_on_;
    restore_fast_ping_from_backup();
    std::optional<std::string> scheme = previous_scheme_;
    if (!scheme) scheme = stored_scheme();
    const bool restored = scheme && set_active_power_scheme(os_, *scheme);
    if (restored) {
        log_("고성능 모드 OFF (원래 전원 프로필 복귀)");
    } else if (!scheme && was_on && (!os_.has_power_schemes() || scheme_not_offered_)) {
        log_("고성능 모드 OFF");
    } else if (was_on || scheme) {
        log_("고성능 모드 OFF 실패");
    }
    performance_on_ = false;
    previous_scheme_.reset();
    if (restored || !scheme) backups_.delete_power_scheme();  // else kept for the next try
}

void SystemTuning::apply_fast_ping_with_backup() {
    const std::vector<std::string> interfaces = interfaces_with_address(os_);
    if (interfaces.empty()) {
        log_("패핑 적용 대상 인터페이스 없음");
        return;
    }
    // Entries left by a failed restore hold the values from before any tuning:
    // they stand, whatever the registry holds now.
    const FastPingBackup kept = fast_ping_backup_.empty() ? stored_fast_ping() : fast_ping_backup_;
    fast_ping_backup_.clear();
    for (const std::string& path : interfaces) {
        const auto old = std::find_if(kept.begin(), kept.end(), [&](const auto& e) { return e.first == path; });
        if (old != kept.end()) {
            fast_ping_backup_.push_back(*old);
            continue;
        }
        FastPingEntry e;
        e.no_delay_value = read_dword(os_, path, NO_DELAY);
        e.no_delay_exists = e.no_delay_value.has_value();
        e.ack_frequency_value = read_dword(os_, path, ACK_FREQUENCY);
        e.ack_frequency_exists = e.ack_frequency_value.has_value();
        fast_ping_backup_.emplace_back(path, e);
    }
    for (const auto& entry : kept) {
        if (!holds(fast_ping_backup_, entry.first)) fast_ping_backup_.push_back(entry);
    }
    // On disk before the first write, so a kill in the middle is recoverable.
    backups_.write_fast_ping(fast_ping_backup_);
    for (const std::string& path : interfaces) {
        std::string error = os_.registry_write_dword(path, NO_DELAY, 1);
        if (error.empty()) error = os_.registry_write_dword(path, ACK_FREQUENCY, 1);
        if (error.empty()) {
            log_("패핑 적용: " + path);
        } else {
            log_("패핑 적용 실패: " + path + " (" + error + ")");
        }
    }
}

// A value that was absent before is deleted; one that cannot be deleted and is
// still there is a failure (an absent one is not).
bool SystemTuning::delete_value(const std::string& path, const char* name, std::string& error) {
    if (os_.registry_delete_value(path, name)) return true;
    if (!os_.registry_read(path, name).value) return true;
    error = std::string(name) + " 삭제 실패";
    return false;
}

bool SystemTuning::restore_entry(const std::string& path, const FastPingEntry& e) {
    const std::pair<const char*, std::pair<bool, std::optional<uint32_t>>> values[] = {
        {NO_DELAY, {e.no_delay_exists, e.no_delay_value}},
        {ACK_FREQUENCY, {e.ack_frequency_exists, e.ack_frequency_value}},
    };
    std::string first_error;
    for (const auto& [name, state] : values) {
        std::string error;
        if (state.first) {
            error = os_.registry_write_dword(path, name, state.second.value_or(0));
        } else {
            delete_value(path, name, error);
        }
        if (first_error.empty()) first_error = error;
    }
    if (first_error.empty()) {
        log_("패핑 복구: " + path);
        return true;
    }
    log_("패핑 복구 실패: " + path + " (" + first_error + ")");
    // An interface removed from the system took its values along: nothing is left to put back.
    return interface_key_listed(os_, path) == false;
}

bool SystemTuning::restore_fast_ping_from_backup() {
    FastPingBackup backup = fast_ping_backup_;
    if (backup.empty()) backup = stored_fast_ping();
    if (backup.empty()) {
        log_("패핑 복구 정보 없음");
        backups_.delete_fast_ping();  // nothing in it was ours
        return true;
    }
    FastPingBackup left;
    for (const auto& [path, entry] : backup) {
        if (!restore_entry(path, entry)) left.emplace_back(path, entry);
    }
    fast_ping_backup_ = left;
    if (left.empty()) {
        backups_.delete_fast_ping();
        return true;
    }
    backups_.write_fast_ping(left);
    log_("패핑 복구 실패 항목 " + std::to_string(left.size()) + "개는 백업에 남겨 둠");
    return false;
}

void SystemTuning::recover_stale_optimizer_state() {
    try {
        fast_ping_backup_ = stored_fast_ping();
        const bool has_fast_ping = !fast_ping_backup_.empty();
        const std::optional<std::string> scheme = stored_scheme();
        if (!has_fast_ping && !scheme) {
            // Damaged leftovers hold nothing to restore; clear them away.
            backups_.delete_fast_ping();
            backups_.delete_power_scheme();
            return;
        }
        log_("이전 강제종료 복구 시작");
        bool complete = !has_fast_ping || restore_fast_ping_from_backup();
        if (!has_fast_ping) backups_.delete_fast_ping();
        if (scheme) {
            const bool restored = set_active_power_scheme(os_, *scheme);
            log_(restored ? "이전 전원 프로필 복구 완료" : "이전 전원 프로필 복구 실패");
            if (restored) backups_.delete_power_scheme();
            complete = complete && restored;
        }
        performance_on_ = false;
        previous_scheme_.reset();
        log_(complete ? "이전 강제종료 복구 완료" : "이전 강제종료 복구 일부 실패: 백업 보관");
    } catch (const std::exception& e) {
        log_(std::string("이전 강제종료 복구 실패: ") + e.what());
    }
}

}  // namespace velmora::optimizer
