#include "optimizer_helper/process_opener.h"

namespace velmora::optimizer {

std::unique_ptr<OsProcess> ProcessOpener::open(uint32_t pid, uint32_t access, std::string& error_text,
                                               uint32_t* error_code) {
    OpenResult first = os_.open_process(pid, access);
    if (first.process) return std::move(first.process);
    uint32_t error = first.error;
    if (first.error == ERROR_ACCESS_DENIED_CODE) {
        if (!debug_attempted_) {
            debug_attempted_ = true;
            debug_enabled_ = os_.enable_debug_privilege();
        }
        OpenResult retry = os_.open_process(pid, access);
        if (retry.process) return std::move(retry.process);
        if (retry.error != 0) error = retry.error;
    }
    error_text = "OpenProcess 실패 (err=" + std::to_string(error) + ")";
    if (error_code) *error_code = error;
    return nullptr;
}

}  // namespace velmora::optimizer
