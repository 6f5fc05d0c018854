#include "support/screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace velmora::testing {

QString screenshot_path(const QString& name) {
    const QString dir = QDir(qEnvironmentVariable("VELMORA_BIN_DIR")).filePath("../screenshots");
    QDir().mkpath(dir);
    return QDir(dir).absoluteFilePath(name);
}

void screenshot_root(const QString& name) {
    QCoreApplication::processEvents();
    QProcess::execute("import", {"-window", "root", screenshot_path(name)});
}

bool xdotool(const QStringList& args) {
    QProcess p;
    p.start("xdotool", args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace velmora::testing
