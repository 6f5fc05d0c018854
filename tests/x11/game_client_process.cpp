#include "game_client_process.h"

#include "platform/desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

namespace velmora::testing {

GameClientProcess::GameClientProcess(const QStringList& args) {
    process_.setProgram(qEnvironmentVariable(
        "VELMORA_GAME_CLIENT", QDir(QCoreApplication::applicationDirPath()).filePath("Ragexe.exe")));
    process_.setArguments(args);
    process_.start();
    if (!process_.waitForStarted(5000)) return;
    while (process_.waitForReadyRead(5000) || process_.canReadLine()) {
        if (!process_.canReadLine()) continue;
        const QStringList parts = QString::fromUtf8(process_.readLine()).split(' ');
        if (parts.size() == 3 && parts[0] == "ready") {
            window_ = parts[1].toULongLong();
            child_ = parts[2].trimmed().toULongLong();
            return;
        }
    }
}

GameClientProcess::~GameClientProcess() {
    process_.kill();
    process_.waitForFinished(3000);
}

QStringList GameClientProcess::clicks() {
    while (process_.canReadLine() || process_.bytesAvailable() > 0) {
        if (!process_.canReadLine()) break;
        const QString line = QString::fromUtf8(process_.readLine()).trimmed();
        if (line.startsWith("click ")) clicks_ << line;
    }
    return clicks_;
}

bool activate_window(quint64 window) {
    for (int i = 0; i < 20; ++i) {
        xdotool({"windowactivate", "--sync", QString::number(window)});
        if (platform::desktop().foreground_window() == window) return true;
        QTest::qWait(50);
    }
    return false;
}

}  // namespace velmora::testing
