#pragma once

// Puts the built assigner program where the controller looks for it:
// <resource folder>/optimizer_helper, inside a test's temporary program folder.
// The stand-in power tool goes first on PATH before any copy can run: no
// test switches the real machine's power profile.

#include "base/app_paths.h"
#include "support/stand_in_power_tool.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace velmora::testing {

// One stand-in for the whole test program, set back to "balanced" with every install.
inline StandInPowerTool& power_tool() {
    static StandInPowerTool tool;
    return tool;
}

inline QString install_assigner_program() {
    power_tool().set_profile(QStringLiteral("balanced"));
    power_tool().set_offered({"power-saver", "balanced", "performance"});
    power_tool().clear_calls();
    const QString built = QProcessEnvironment::systemEnvironment().value("VELMORA_BIN_DIR") +
                          "/resources/optimizer_helper/ragexe_cpu_assigner";
    const QString dir = join_path(paths().RES_BASE, "optimizer_helper");
    QDir().mkpath(dir);
    const QString target = join_path(dir, "ragexe_cpu_assigner");
    QFile::copy(built, target);
    return target;
}

}  // namespace velmora::testing
