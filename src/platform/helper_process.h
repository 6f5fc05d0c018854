#pragma once

// What a helper program and the program that starts it need to keep exactly
// one helper of a kind, tied to the life of its starter. Qt-free: the helper
// programs use it as well as the main program.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace velmora::platform {

// The environment variable through which the main program names itself to the helpers it starts.
inline constexpr const char* PARENT_PID_VARIABLE = "VELMORA_PARENT_PID";

// Held by the one running copy of a helper, for as long as that copy lives
// (the system releases it when the process ends, however it ends). The file
// holds the holder's process id so that the starter can find it.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another live process holds the lock (or the file cannot be made).
    bool acquire(const std::filesystem::path& file);
    bool held() const { return handle_ != INVALID; }

private:
    static constexpr intptr_t INVALID = -1;
    intptr_t handle_ = INVALID;
};

// The process id of the live holder of the lock in `file`; nothing when the
// lock is free or the file is missing.
std::optional<int64_t> instance_lock_holder(const std::filesystem::path& file);

// Ends a process at once; false when it could not be ended.
bool end_process(int64_t pid);

// Whether a process with this id is running.
bool process_alive(int64_t pid);

// This process's id.
int64_t current_process_id();

// Tells a helper whether the program that started it has ended. The starter
// is named in VELMORA_PARENT_PID; without it there is nothing to watch.
class ParentWatch {
public:
    // Opens the watch on the starter at once, while its id still names it.
    static ParentWatch from_environment();
    explicit ParentWatch(std::optional<int64_t> parent_pid);
    ~ParentWatch();
    ParentWatch(ParentWatch&& other) noexcept;
    ParentWatch& operator=(ParentWatch&&) = delete;
    ParentWatch(const ParentWatch&) = delete;
    ParentWatch& operator=(const ParentWatch&) = delete;

    bool watching() const { return parent_.has_value(); }
    bool parent_gone() const;

private:
    std::optional<int64_t> parent_;
    intptr_t handle_ = 0;     // Windows: a handle on the parent process
    bool gone_at_start_ = false;
};

}  // namespace velmora::platform
