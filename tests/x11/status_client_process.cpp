#include "status_client_process.h"

#include <QCoreApplication>
#include <QDir>

namespace velmora::testing {

StatusClientProcess::StatusClientProcess(const QStringList& args) {
    const QDir tests(QCoreApplication::applicationDirPath());
    process_.setProgram(qEnvironmentVariable("VELMORA_STATUS_CLIENT",
                                             tests.filePath("status_client/Ragexe.exe")));
    process_.setArguments(QStringList{"--resources",
                                      QDir(qEnvironmentVariable("VELMORA_BIN_DIR")).filePath("resources")} +
                          args);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    if (!process_.waitForStarted(5000)) return;
    const QStringList parts = read_line().split(' ');
    if (parts.size() == 3 && parts[0] == "ready") window_ = parts[1].toULongLong();
}

StatusClientProcess::~StatusClientProcess() {
    process_.kill();
    process_.waitForFinished(3000);
}

QString StatusClientProcess::read_line() {
    while (!process_.canReadLine())
        if (!process_.waitForReadyRead(10000)) return {};
    return QString::fromUtf8(process_.readLine()).trimmed();
}

bool StatusClientProcess::command(const QString& line) {
    process_.write((line + "\n").toUtf8());
    return read_line() == "ok";
}

}  // namespace velmora::testing
