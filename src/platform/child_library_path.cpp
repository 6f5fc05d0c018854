#include "platform/child_library_path.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QString>

namespace velmora::platform {

void add_program_folder_to_library_path(QProcessEnvironment& env, const QString& program_dir) {
#ifdef Q_OS_WIN
    const QString dir = QDir::toNativeSeparators(program_dir);
    const QString path = env.value(QStringLiteral("PATH"));
    env.insert(QStringLiteral("PATH"), path.isEmpty() ? dir : dir + QLatin1Char(';') + path);
#else
    (void)env;
    (void)program_dir;
#endif
}

}  // namespace velmora::platform
