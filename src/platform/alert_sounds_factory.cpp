#include "platform/alert_sounds.h"

#if defined(_WIN32)
#include "platform/win32/win32_alert_player.h"
#endif

namespace velmora::platform {

std::unique_ptr<AlertSounds> create_alert_sounds() {
#if defined(_WIN32)
    return std::make_unique<win32::Win32AlertPlayer>();
#else
    return nullptr;
#endif
}

}  // namespace velmora::platform
