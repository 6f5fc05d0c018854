#pragma once

#include <QMap>
#include <QString>

namespace velmora::testing {

// A child's environment as /proc shows it; empty when unreadable.
QMap<QString, QString> environment_of(qint64 pid);

// Until a child has run exec, /proc shows its parent's environment: wait
// (up to timeout_ms) for a variable only the child has.
QMap<QString, QString> environment_after_exec(qint64 pid, const QString& child_only_key,
                                              int timeout_ms = 10000);

}  // namespace velmora::testing
