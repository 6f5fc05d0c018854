#include "app/single_copy.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <memory>

#include "app/settings_request.h"
#include "base/app_paths.h"
#include "base/constants.h"
#include "platform/desktop.h"

namespace velmora {

namespace {
constexpr int ANSWER_TIMEOUT_MS = 5000;
constexpr int RETRY_MS = 100;
}  // namespace

SingleCopyLock::SingleCopyLock(const QString& data_dir)
    : file_(join_path(data_dir, QStringLiteral("velmora.lock"))) {
    // Held for the whole run, however long: only a dead holder makes it stale.
    file_.setStaleLockTime(0);
}

bool SingleCopyLock::try_take() { return file_.isLocked() || file_.tryLock(0); }

bool SingleCopyLock::held_elsewhere() const {
    return !file_.isLocked() && file_.error() == QLockFile::LockFailedError;
}

quint32 SingleCopyLock::holder_pid() const {
    qint64 pid = 0;
    QString host, app;
    return file_.getLockInfo(&pid, &host, &app) && pid > 0 ? quint32(pid) : 0;
}

QString single_copy_channel_name(const QString& data_dir) {
    const QFileInfo info(data_dir);
    QString key = info.canonicalFilePath();
    if (key.isEmpty()) key = QDir::cleanPath(info.absoluteFilePath());
    // Windows paths differ in case only as spellings of one folder.
    if (IS_WINDOWS) key = key.toLower();
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("velmora-") + QString::fromLatin1(hash.toHex().left(24));
}

LaterStart hand_over_to_running_copy(SingleCopyLock& lock, const QString& data_dir, int wait_ms) {
    // The local socket needs an event dispatcher; no window system is opened.
    std::unique_ptr<QCoreApplication> app;
    static int argc = 1;
    static char arg0[] = "velmora";
    static char* argv[] = {arg0, nullptr};
    if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);

    const QString name = single_copy_channel_name(data_dir);
    const QDeadlineTimer deadline(wait_ms);
    for (;;) {
        // The user started this copy: only it may hand the foreground on.
        if (const quint32 pid = lock.holder_pid()) platform::desktop().allow_foreground(pid);
        const SettingsRequestResult asked = request_settings_window(name, ANSWER_TIMEOUT_MS);
        if (asked.answered) return LaterStart::Shown;
        if (asked.reached) return LaterStart::NoAnswer;
        // Not listening yet (still starting) or no longer (ending).
        if (lock.try_take()) return LaterStart::TookOver;
        if (deadline.hasExpired()) return LaterStart::NoAnswer;
        QThread::msleep(RETRY_MS);
    }
}

}  // namespace velmora
