/*
 * Derives a process's lower-case image name from procfs, trying the first command-line argument
 * and falling back to the short name when that yields nothing.
 */
#include "platform/x11/proc_process_name.h"

#include <QFile>

namespace velmora::platform::x11 {

namespace {
QByteArray read_small_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(64 * 1024);
}
}  // namespace

QString image_name_from_cmdline(const QByteArray& cmdline) {
    const int end = cmdline.indexOf('\0');
    const QString argv0 = QString::fromUtf8(end < 0 ? cmdline : cmdline.left(end));
    // With no separator both searches give -1, so mid(0) keeps the whole string; for
    // "/opt/a\b.exe" the later cut is 6 and "b.exe" remains.
    const int cut = std::max(argv0.lastIndexOf('/'), argv0.lastIndexOf('\\'));
    return argv0.mid(cut + 1).trimmed().toLower();
}

QString proc_process_image_name(quint32 pid, const QString& proc_root) {
    if (pid == 0) return {};
    const QString dir = proc_root + '/' + QString::number(pid) + '/';
    const QString name = image_name_from_cmdline(read_small_file(dir + "cmdline"));
    if (!name.isEmpty()) return name;
    // Kernel threads and some zombies have no command line, only a short name.
    return QString::fromUtf8(read_small_file(dir + "comm")).trimmed().toLower();
}

}  // namespace velmora::platform::x11
