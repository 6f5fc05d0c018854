#pragma once

#include <QByteArray>
#include <QString>

namespace velmora::platform::x11 {

// Lower-case file name of argv[0] in a /proc/<pid>/cmdline image, split at '/'
// and '\' (Wine shows a game client as "C:\...\Ragexe.exe"); "" when empty.
QString image_name_from_cmdline(const QByteArray& cmdline);

// The process's image name from /proc/<pid>/cmdline, else /proc/<pid>/comm,
// lower-cased; "" when the process is gone or unreadable. `proc_root` is for tests.
QString proc_process_image_name(quint32 pid, const QString& proc_root = QStringLiteral("/proc"));

}  // namespace velmora::platform::x11
