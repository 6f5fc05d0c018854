#pragma once

#include "optimizer_helper/os_interface.h"

#include <string>

namespace velmora::optimizer {

// Opens processes, enabling the debug privilege once per run when an open is
// refused, and retrying that open once.
class ProcessOpener {
public:
    explicit ProcessOpener(OsInterface& os) : os_(os) {}

    // The process, or null with `error_text` = "OpenProcess 실패 (err=N)" and N
    // in `error_code` when given.
    std::unique_ptr<OsProcess> open(uint32_t pid, uint32_t access, std::string& error_text,
                                    uint32_t* error_code = nullptr);

    bool debug_privilege_enabled() const { return debug_enabled_; }

private:
    OsInterface& os_;
    bool debug_attempted_ = false;
    bool debug_enabled_ = false;
};

}  // namespace velmora::optimizer
