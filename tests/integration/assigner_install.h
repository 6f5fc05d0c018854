#pragma once

// Puts the built assigner program where the controller looks for it:
// <resource folder>/optimizer_helper, inside a test's temporary program folder.

#include "base/app_paths.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace velmora::testing {

inline QString install_assigner_program() {
    const QString built = QProcessEnvironment::systemEnvironment().value("VELMORA_BIN_DIR") +
                          "/resources/optimizer_helper/ragexe_cpu_assigner";
    const QString dir = join_path(paths().RES_BASE, "optimizer_helper");
    QDir().mkpath(dir);
    const QString target = join_path(dir, "ragexe_cpu_assigner");
    QFile::copy(built, target);
    return target;
}

}  // namespace velmora::testing
