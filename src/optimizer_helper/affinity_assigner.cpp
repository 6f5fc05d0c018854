#include "optimizer_helper/affinity_assigner.h"

#include "optimizer_helper/text_utils.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace velmora::optimizer {

uint64_t group_mask(const CpuGroup& group) {
    uint64_t mask = 0;
    for (int c : group.cpus) {
        if (c >= 0 && c < 64) mask |= uint64_t{1} << c;
    }
    return mask;
}

AffinityAssigner::AffinityAssigner(OsInterface& os, std::filesystem::path backup_dir, Logger log)
    : os_(os),
      log_(log ? std::move(log) : Logger([](const std::string&) {})),
      opener_(os),
      groups_(detect_processor_core_groups(os)),
      tuning_(os, backup_dir, log_),
      clients_(opener_, backup_dir, log_) {
    tuning_.recover_stale_optimizer_state();
    clients_.recover_stale();
}

void AffinityAssigner::refresh_groups() { groups_ = detect_processor_core_groups(os_); }

std::string AffinityAssigner::describe_groups() const {
    if (groups_.empty()) return "(그룹 없음)";
    std::string text;
    for (size_t i = 0; i < groups_.size(); ++i) {
        if (i) text += '\n';
        text += "그룹" + std::to_string(i + 1) + ": [" + join_cpus(groups_[i].cpus) +
                "]  eff=" + std::to_string(groups_[i].eff) + "  src=" + groups_[i].source;
    }
    return text;
}

std::vector<int> AffinityAssigner::get_group_loads() const {
    std::vector<int> loads(groups_.size(), 0);
    for (const auto& [pid, index] : assignments_) {
        if (index >= 0 && size_t(index) < loads.size()) ++loads[size_t(index)];
    }
    return loads;
}

void AffinityAssigner::cleanup_dead_assignments(const std::vector<uint32_t>& alive_pids) {
    const std::set<uint32_t> alive(alive_pids.begin(), alive_pids.end());
    for (auto it = assignments_.begin(); it != assignments_.end();) {
        if (alive.count(it->first)) {
            ++it;
            continue;
        }
        log_("PID " + std::to_string(it->first) + " 종료 -> 그룹" + std::to_string(it->second + 1) + " 해제");
        it = assignments_.erase(it);
    }
    clients_.forget_ended(alive_pids);
}

std::optional<int> AffinityAssigner::choose_group_for_new_pid() const {
    if (groups_.empty()) return std::nullopt;
    const std::vector<int> loads = get_group_loads();
    for (size_t i = 0; i < loads.size(); ++i) {
        if (loads[i] == 0) return int(i);
    }
    int best = 0;
    for (int i = 1; i < int(groups_.size()); ++i) {
        const auto key = [&](int k) { return std::make_tuple(loads[size_t(k)], -groups_[size_t(k)].eff, k); };
        if (key(i) < key(best)) best = i;
    }
    return best;
}

ApplyResult AffinityAssigner::apply_group_to_pid(uint32_t pid, int group_index) {
    if (group_index < 0 || size_t(group_index) >= groups_.size()) return {false, "invalid group"};
    const uint64_t mask = group_mask(groups_[size_t(group_index)]);
    if (mask == 0) return {false, "mask=0"};
    std::string error;
    auto process = opener_.open(pid, PROCESS_QUERY_INFORMATION | PROCESS_SET_INFORMATION, error);
    if (!process) return {false, error};
    if (process->affinity_mask() == mask) return {true, "already-set"};
    const uint32_t err = process->set_affinity_mask(mask);
    if (err != 0) return {false, "SetProcessAffinityMask 실패 (err=" + std::to_string(err) + ")"};
    return {true, ""};
}

ApplyResult AffinityAssigner::apply_priority_to_pid(uint32_t pid) {
    std::string error;
    auto process = opener_.open(pid, PROCESS_SET_INFORMATION, error);
    if (!process) return {false, error};
    const uint32_t err = process->set_priority_above_normal();
    if (err != 0) return {false, "SetPriorityClass 실패 (err=" + std::to_string(err) + ")"};
    return {true, ""};
}

std::vector<uint32_t> AffinityAssigner::list_target_pids() {
    std::vector<uint32_t> pids;
    const auto processes = os_.list_processes();
    if (!processes) return pids;
    const std::string target = ascii_lower(TARGET_PROCESS_NAME);
    for (const ProcessEntry& p : *processes) {
        if (ascii_lower(trim(p.exe_name)) == target) pids.push_back(p.pid);
    }
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    return pids;
}

void AffinityAssigner::tick() {
    if (!tuning_.is_performance_on()) tuning_.enable_performance_mode();
    const std::vector<uint32_t> pids = list_target_pids();
    cleanup_dead_assignments(pids);
    for (uint32_t pid : pids) {
        if (assignments_.count(pid)) continue;
        const std::string who = "PID " + std::to_string(pid);
        const std::optional<int> index = choose_group_for_new_pid();
        if (!index) {
            log_(who + ": 배정 가능한 그룹 없음");
            continue;
        }
        // Without its original there would be no way back: it is not changed.
        const std::string unknown = clients_.remember(pid);
        if (!unknown.empty()) {
            log_(who + " 배정 실패: " + unknown);
            continue;
        }
        const ApplyResult applied = apply_group_to_pid(pid, *index);
        if (!applied.ok) {
            log_(who + " 배정 실패: " + applied.reason);
            continue;
        }
        assignments_[pid] = *index;
        log_(who + " -> 그룹" + std::to_string(*index + 1) + " [" +
             join_cpus(groups_[size_t(*index)].cpus) + "] 배정");
        const ApplyResult priority = apply_priority_to_pid(pid);
        log_(priority.ok ? who + " -> Above Normal 적용" : who + " 우선순위 적용 실패: " + priority.reason);
    }
    for (const auto& [pid, index] : assignments_) {
        if (index < 0 || size_t(index) >= groups_.size()) continue;
        const ApplyResult priority = apply_priority_to_pid(pid);
        if (!priority.ok) log_("PID " + std::to_string(pid) + " 우선순위 재적용 실패: " + priority.reason);
    }
}

std::string AffinityAssigner::get_assignments_text() const {
    if (assignments_.empty()) return "(현재 배정 없음)";
    std::vector<std::pair<int, uint32_t>> order;
    for (const auto& [pid, index] : assignments_) order.emplace_back(index, pid);
    std::sort(order.begin(), order.end());
    const std::vector<int> loads = get_group_loads();
    std::string text;
    for (size_t i = 0; i < order.size(); ++i) {
        const auto [index, pid] = order[i];
        if (i) text += '\n';
        text += "PID " + std::to_string(pid);
        if (index >= 0 && size_t(index) < groups_.size()) {
            text += "  -> 그룹" + std::to_string(index + 1) + " [" + join_cpus(groups_[size_t(index)].cpus) +
                    "]  (그룹 사용수 " + std::to_string(loads[size_t(index)]) + ")";
        } else {
            text += "  -> 그룹 ?";
        }
    }
    return text;
}

}  // namespace velmora::optimizer
