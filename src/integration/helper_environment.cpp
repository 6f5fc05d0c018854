#include "integration/helper_environment.h"

#include "base/app_paths.h"
#include "platform/child_library_path.h"
#include "platform/helper_process.h"

#include <QDir>

namespace velmora {

QProcessEnvironment helper_environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_BASE_DIR"), QDir::toNativeSeparators(paths().BASE));
    env.insert(QStringLiteral("VELMORA_RES_BASE"), QDir::toNativeSeparators(paths().RES_BASE));
    env.insert(QStringLiteral("VELMORA_DATA_DIR"), QDir::toNativeSeparators(paths().DATA_DIR));
    // The helpers live in resources/ but use the Qt libraries beside the program.
    platform::add_program_folder_to_library_path(env, paths().BASE);
    // Lets the helper end itself when this program is gone, however it ended.
    env.insert(QString::fromLatin1(platform::PARENT_PID_VARIABLE), QString::number(platform::current_process_id()));
    return env;
}

QProcessEnvironment helper_environment_with_view_owner(quint64 view_owner_hwnd) {
    QProcessEnvironment env = helper_environment();
    env.insert(QStringLiteral("VELMORA_VIEW_OWNER_HWND"), QString::number(view_owner_hwnd));
    return env;
}

}  // namespace velmora
