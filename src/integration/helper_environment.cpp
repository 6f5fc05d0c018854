#include "integration/helper_environment.h"

#include "base/app_paths.h"
#include "platform/child_library_path.h"

#include <QDir>

namespace velmora {

QProcessEnvironment helper_environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_BASE_DIR"), QDir::toNativeSeparators(paths().BASE));
    env.insert(QStringLiteral("VELMORA_RES_BASE"), QDir::toNativeSeparators(paths().RES_BASE));
    env.insert(QStringLiteral("VELMORA_DATA_DIR"), QDir::toNativeSeparators(paths().DATA_DIR));
    // The helpers live in resources/ but use the Qt libraries beside the program.
    platform::add_program_folder_to_library_path(env, paths().BASE);
    return env;
}

QProcessEnvironment helper_environment_with_view_owner(quint64 view_owner_hwnd) {
    QProcessEnvironment env = helper_environment();
    env.insert(QStringLiteral("VELMORA_VIEW_OWNER_HWND"), QString::number(view_owner_hwnd));
    return env;
}

}  // namespace velmora
