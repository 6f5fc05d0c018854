#pragma once

// Puts a magnifier program where the controller looks for it:
// <resource folder>/hud_magnifier/hud_magnifier, inside a test's temporary program folder.

#include "base/app_paths.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace velmora::testing {

// `built`: path of the program to install; by default the stand-in built beside the tests.
inline QString install_magnifier_program(QString built = {}) {
    if (built.isEmpty())
        built = QProcessEnvironment::systemEnvironment().value("VELMORA_TEST_MAGNIFIER");
    const QString dir = join_path(paths().RES_BASE, "hud_magnifier");
    QDir().mkpath(dir);
    const QString target = join_path(dir, "hud_magnifier");
    QFile::remove(target);
    QFile::copy(built, target);
    return target;
}

}  // namespace velmora::testing
