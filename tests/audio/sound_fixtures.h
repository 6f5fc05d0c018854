#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>

namespace velmora::testing {

// Makes a real sound file with sox (format from the extension); true on success.
inline bool make_tone(const QString& path, double seconds, double freq = 440) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("24000"),
               QStringLiteral("-c"), QStringLiteral("1"), path, QStringLiteral("synth"),
               QString::number(seconds), QStringLiteral("sine"), QString::number(freq)});
    return sox.waitForFinished(30000) && sox.exitCode() == 0 && QFileInfo(path).size() > 0;
}

}  // namespace velmora::testing
