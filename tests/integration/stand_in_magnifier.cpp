// Stands in for the HUD magnifier in the controller's tests: it holds the one
// magnifier's lock in its data folder, as the real program does, and only
// lives until it is ended.
#include "platform/helper_process.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

int main() {
    velmora::platform::InstanceLock lock;
    const char* data = std::getenv("VELMORA_DATA_DIR");
    if (data && *data && !lock.acquire(std::filesystem::path(data) / "hud_magnifier.lock")) return 3;
    for (;;) pause();
}
