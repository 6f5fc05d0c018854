/*
 * Lets an elevated process go on; any other starts a copy with the resolved executable path in
 * place of argv[0] and the same further arguments.
 */
#include "app/elevation.h"

#include "platform/desktop.h"
#include "platform/executable_path.h"

namespace velmora {

bool ensure_admin(int argc, char** argv) {
    auto& desktop = platform::desktop();
    if (desktop.is_elevated()) return true;
    QStringList args;
    args << platform::executable_path(argc > 0 ? argv[0] : nullptr);
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    desktop.relaunch_elevated(args);  // the result is not examined
    return false;
}

}  // namespace velmora
