#include "platform/helper_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace velmora::platform {

namespace {

std::optional<int64_t> parse_pid(const char* text) {
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || v <= 1) return std::nullopt;
    return int64_t(v);
}

}  // namespace

// flock() belongs to the open file: it goes with the process, and the close-on-exec
// flag keeps the tools this process runs from holding it on.
bool InstanceLock::acquire(const std::filesystem::path& file) {
    if (held()) return true;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    const std::string pid = std::to_string(::getpid());
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    handle_ = fd;
    return true;
}

InstanceLock::~InstanceLock() {
    if (held()) ::close(int(handle_));
}

std::optional<int64_t> instance_lock_holder(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {  // nobody holds it
        ::close(fd);
        return std::nullopt;
    }
    char buffer[32] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    ::close(fd);
    if (n <= 0) return std::nullopt;
    std::string text(buffer, size_t(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return parse_pid(text.c_str());
}

bool end_process(int64_t pid) { return pid > 1 && ::kill(pid_t(pid), SIGKILL) == 0; }

bool process_alive(int64_t pid) { return pid > 1 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

int64_t current_process_id() { return int64_t(::getpid()); }

ParentWatch ParentWatch::from_environment() { return ParentWatch(parse_pid(std::getenv(PARENT_PID_VARIABLE))); }

// A child whose parent ends is handed to another process: its parent id changes.
ParentWatch::ParentWatch(std::optional<int64_t> parent_pid) : parent_(parent_pid) {
    if (parent_) gone_at_start_ = int64_t(::getppid()) != *parent_;
}

ParentWatch::~ParentWatch() = default;

ParentWatch::ParentWatch(ParentWatch&& other) noexcept
    : parent_(other.parent_), handle_(other.handle_), gone_at_start_(other.gone_at_start_) {
    other.handle_ = 0;
}

bool ParentWatch::parent_gone() const {
    if (!parent_) return false;
    return gone_at_start_ || int64_t(::getppid()) != *parent_;
}

}  // namespace velmora::platform
