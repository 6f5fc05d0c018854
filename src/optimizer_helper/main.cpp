// ragexe_cpu_assigner: spreads the game clients over CPU groups while it runs.
#include "optimizer_helper/assigner_run.h"
#include "optimizer_helper/program_host.h"
#include "optimizer_helper/window/window_entry.h"
#include "platform/helper_process.h"

#include <chrono>
#include <thread>

using namespace velmora::optimizer;

namespace {
// Another copy runs: it does the work, and its own end puts the system back.
constexpr int ALREADY_RUNNING = 3;
}  // namespace

int main(int argc, char** argv) {
    ProgramHost host = make_program_host(argc, argv);
    if (host.needs_elevation) {
        relaunch_elevated(host);
        return 0;
    }
    // Taken first, while the id in the environment still names the starter.
    const velmora::platform::ParentWatch parent = velmora::platform::ParentWatch::from_environment();
    const AssignerPaths paths = resolve_assigner_paths(host.env_data_dir, host.program_path);
    create_assigner_folders(paths);
    velmora::platform::InstanceLock lock;
    const bool headless = has_headless_argument(host.arguments);
    const bool recover = has_recover_argument(host.arguments);
    if (!lock.acquire(paths.lock_file)) {
        if (!headless && !recover) show_message("Ragexe CPU 분배기가 이미 실행 중입니다.");
        return ALREADY_RUNNING;
    }
    if (recover) return run_recovery(*host.os, paths);
    if (headless) {
        return run_headless(*host.os, paths, [](int ms) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }, {}, host.stop_token, [&parent] { return parent.parent_gone(); });
    }
    auto window_main = reinterpret_cast<VelmoraAssignerWindowMain>(load_window_mode(host));
    if (!window_main) {
        show_message("창 모드를 실행할 수 없습니다 (Qt 위젯 모듈 없음). \"--headless\" 모드를 사용하세요.");
        return 1;
    }
    return window_main(argc, argv, host.os.get(), &paths);
}
