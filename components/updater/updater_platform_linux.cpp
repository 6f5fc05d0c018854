#include "updater_platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::updater {

namespace {
bool alive(long pid) {
    if (::kill(pid_t(pid), 0) != 0) return errno != ESRCH;
    // A finished process whose parent has not collected it yet counts as ended.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (std::getline(stat, line)) {
        const auto close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z')
            return false;
    }
    return true;
}
}  // namespace

bool wait_for_exit(long pid, int timeout_ms) {
    for (int waited = 0; alive(pid); waited += 50) {
        if (waited >= timeout_ms) return false;
        sleep_ms(50);
    }
    return true;
}

bool wait_until_replaceable(const std::filesystem::path&, int) { return true; }

bool start_program(const std::filesystem::path& exe, const std::filesystem::path& cwd) {
    // Two forks so the program is nobody's child once the updater ends.
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::setsid();
        if (::fork() != 0) ::_exit(0);
        if (::chdir(cwd.c_str()) != 0) ::_exit(127);
        // The output it inherits may be a pipe whose reader has gone with the
        // updater's starter: a write there must fail, not end the program.
        ::signal(SIGPIPE, SIG_IGN);
        const std::string path = exe.string();
        char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
        ::execv(path.c_str(), argv);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void set_environment(const char* name, const char* value) { ::setenv(name, value, 1); }

}  // namespace velmora::updater

namespace velmora::updater {
std::vector<std::filesystem::path> program_arguments(int argc, char** argv) {
    return {argv, argv + argc};
}
}  // namespace velmora::updater
