#include "support/process_environment.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

namespace velmora::testing {

QMap<QString, QString> environment_of(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/environ").arg(pid));
    QMap<QString, QString> env;
    if (!f.open(QIODevice::ReadOnly)) return env;
    for (const QByteArray& item : f.readAll().split('\0')) {
        const int eq = item.indexOf('=');
        if (eq > 0) env[QString::fromUtf8(item.left(eq))] = QString::fromUtf8(item.mid(eq + 1));
    }
    return env;
}

QMap<QString, QString> environment_after_exec(qint64 pid, const QString& child_only_key,
                                              int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    QMap<QString, QString> env = environment_of(pid);
    while (!env.contains(child_only_key) && !deadline.hasExpired()) {
        QTest::qWait(20);
        env = environment_of(pid);
    }
    return env;
}

}  // namespace velmora::testing
