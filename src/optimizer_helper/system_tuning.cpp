#include "optimizer_helper/system_tuning.h"

#include "optimizer_helper/network_interfaces.h"
#include "optimizer_helper/os_interface.h"
#include "optimizer_helper/power_scheme.h"

#include <exception>

namespace velmora::optimizer {

namespace {

constexpr const char* HIGH_PERFORMANCE_SCHEME = "SCHEME_MIN";
constexpr const char* NO_DELAY = "TCPNoDelay";
constexpr const char* ACK_FREQUENCY = "TcpAckFrequency";

// A value counts only as a REG_DWORD; any other type is treated as absent.
std::optional<uint32_t> read_dword(OsInterface& os, const std::string& path, const char* name) {
    const RegRead r = os.registry_read(path, name);
    if (r.value && r.value->type == RegType::Dword) return r.value->dword;
    return std::nullopt;
}

}  // namespace

SystemTuning::SystemTuning(OsInterface& os, std::filesystem::path backup_dir, Logger log)
    : os_(os), backups_(std::move(backup_dir)), log_(log ? std::move(log) : Logger([](const std::string&) {})) {}

void SystemTuning::enable_performance_mode() {
    if (performance_on_) return;
    if (!os_.has_power_schemes()) {
        // Nothing to switch (no power-profile service); the rest still applies.
        log_("전원 프로필 서비스 없음: 전원 설정 건너뜀");
        performance_on_ = true;
        apply_fast_ping_with_backup();
        log_("고성능 모드 ON");
        return;
    }
    // Without the current scheme there would be no way back: do not switch.
    previous_scheme_ = get_current_power_scheme_guid(os_);
    if (previous_scheme_) backups_.write_power_scheme(*previous_scheme_);  // failure: memory still has it
    if (previous_scheme_ && set_active_power_scheme(os_, HIGH_PERFORMANCE_SCHEME)) {
        performance_on_ = true;
        apply_fast_ping_with_backup();
        log_("고성능 모드 ON");
        return;
    }
    previous_scheme_.reset();
    backups_.delete_power_scheme();
    log_("고성능 모드 ON 실패");
}

void SystemTuning::disable_performance_mode() {
    const bool was_on = performance_on_;
    restore_fast_ping_from_backup();
    std::optional<std::string> scheme = previous_scheme_;
    if (!scheme) scheme = backups_.read_power_scheme();
    const bool restored = scheme && set_active_power_scheme(os_, *scheme);
    if (restored) {
        log_("고성능 모드 OFF (원래 전원 프로필 복귀)");
    } else if (!scheme && was_on && !os_.has_power_schemes()) {
        log_("고성능 모드 OFF");
    } else if (was_on || scheme) {
        log_("고성능 모드 OFF 실패");
    }
    performance_on_ = false;
    previous_scheme_.reset();
    backups_.delete_power_scheme();
}

void SystemTuning::apply_fast_ping_with_backup() {
    const std::vector<std::string> interfaces = interfaces_with_address(os_);
    if (interfaces.empty()) {
        log_("패핑 적용 대상 인터페이스 없음");
        return;
    }
    fast_ping_backup_.clear();
    for (const std::string& path : interfaces) {
        FastPingEntry e;
        e.no_delay_value = read_dword(os_, path, NO_DELAY);
        e.no_delay_exists = e.no_delay_value.has_value();
        e.ack_frequency_value = read_dword(os_, path, ACK_FREQUENCY);
        e.ack_frequency_exists = e.ack_frequency_value.has_value();
        fast_ping_backup_.emplace_back(path, e);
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

void SystemTuning::restore_entry(const std::string& path, const FastPingEntry& e) {
    const std::pair<const char*, std::pair<bool, std::optional<uint32_t>>> values[] = {
        {NO_DELAY, {e.no_delay_exists, e.no_delay_value}},
        {ACK_FREQUENCY, {e.ack_frequency_exists, e.ack_frequency_value}},
    };
    for (const auto& [name, state] : values) {
        if (state.first) {
            const std::string error = os_.registry_write_dword(path, name, state.second.value_or(0));
            if (!error.empty()) {
                log_("패핑 복구 실패: " + path + " (" + error + ")");
                return;
            }
        } else {
            os_.registry_delete_value(path, name);  // already absent is fine
        }
    }
    log_("패핑 복구: " + path);
}

void SystemTuning::restore_fast_ping_from_backup() {
    FastPingBackup backup = fast_ping_backup_;
    if (backup.empty()) backup = backups_.read_fast_ping();
    if (backup.empty()) {
        log_("패핑 복구 정보 없음");
        return;
    }
    for (const auto& [path, entry] : backup) restore_entry(path, entry);
    fast_ping_backup_.clear();
    backups_.delete_fast_ping();
}

void SystemTuning::recover_stale_optimizer_state() {
    try {
        const bool has_fast_ping = !backups_.read_fast_ping().empty();
        const std::optional<std::string> scheme = backups_.read_power_scheme();
        if (!has_fast_ping && !scheme) {
            // Damaged leftovers hold nothing to restore; clear them away.
            backups_.delete_fast_ping();
            backups_.delete_power_scheme();
            return;
        }
        log_("이전 강제종료 복구 시작");
        if (has_fast_ping) restore_fast_ping_from_backup();
        if (scheme) {
            log_(set_active_power_scheme(os_, *scheme) ? "이전 전원 프로필 복구 완료"
                                                       : "이전 전원 프로필 복구 실패");
            backups_.delete_power_scheme();
        }
        if (!has_fast_ping) backups_.delete_fast_ping();
        performance_on_ = false;
        previous_scheme_.reset();
        log_("이전 강제종료 복구 완료");
    } catch (const std::exception& e) {
        log_(std::string("이전 강제종료 복구 실패: ") + e.what());
    }
}

}  // namespace velmora::optimizer
