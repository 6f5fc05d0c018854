// ragexe_cpu_assigner: spreads the game clients over CPU groups while it runs.
#include "optimizer_helper/assigner_run.h"
#include "optimizer_helper/program_host.h"
#include "optimizer_helper/window/window_entry.h"

#include <chrono>
#include <thread>

using namespace velmora::optimizer;

int main(int argc, char** argv) {
    ProgramHost host = make_program_host(argc, argv);
    if (host.needs_elevation) {
        relaunch_elevated(host);
        return 0;
    }
    const AssignerPaths paths = resolve_assigner_paths(host.env_data_dir, host.program_path);
    create_assigner_folders(paths);
    if (has_headless_argument(host.arguments)) {
        return run_headless(*host.os, paths, [](int ms) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }, {}, host.stop_token);
    }
    auto window_main = reinterpret_cast<VelmoraAssignerWindowMain>(load_window_mode(host));
    if (!window_main) {
        show_message("창 모드를 실행할 수 없습니다 (Qt 위젯 모듈 없음). \"--headless\" 모드를 사용하세요.");
        return 1;
    }
    return window_main(argc, argv, host.os.get(), &paths);
}
