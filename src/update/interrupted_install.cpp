#include "update/interrupted_install.h"

#include "base/constants.h"
#include "update/file_swap.h"
#include "update/update_ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>

#include <filesystem>

namespace velmora {

namespace {
// The updater and the libraries it loads from its own folder.
QStringList updater_files() {
    if (IS_WINDOWS)
        return {QStringLiteral("updater.exe"), QStringLiteral("libarchive.dll"), QStringLiteral("zlib1.dll")};
    return {QStringLiteral("updater")};
}

// A copy outside the files the undo restores, so that it can replace them all.
QString copy_updater_out(const QString& dir, const std::filesystem::path& base) {
    const QString root = QString::fromStdU16String(file_swap::staging_dir(base).u16string());
    if (!QDir().mkpath(root)) return {};
    QTemporaryDir copy(QDir(root).filePath(QStringLiteral("velmora_update_XXXXXX")));
    if (!copy.isValid()) return {};
    for (const QString& name : updater_files()) {
        const QString from = QDir(dir).filePath(name);
        if (!QFileInfo::exists(from)) continue;  // a library the updater does not load here
        if (!QFile::copy(from, copy.filePath(name))) return {};
    }
    copy.setAutoRemove(false);
    return copy.filePath(updater_files().first());
}
}  // namespace

bool hand_over_interrupted_install(const QString& program, UpdateUi& ui) {
    const QString dir = QFileInfo(program).absolutePath();
    const std::filesystem::path base(dir.toStdU16String());
    if (!file_swap::rollback_pending(base)) return false;
    if (qEnvironmentVariableIsSet("VELMORA_UNDO_RETRIED")) {
        // The updater could not put everything back a moment ago and started
        // this copy as it is; the next start tries again.
        qunsetenv("VELMORA_UNDO_RETRIED");
        return false;
    }
    if (!file_swap::InstallLock::try_take(base)) return false;  // an install runs
    if (!QFileInfo(QDir(dir).filePath(updater_files().first())).isFile()) {
        qWarning("velmora: an interrupted update is undone without the updater, which is missing");
        file_swap::roll_back_unless_installing(base);
        return false;
    }
    const QString updater = copy_updater_out(dir, base);
    if (!updater.isEmpty() &&
        ui.start_detached(updater, {QStringLiteral("--undo"), QFileInfo(program).absoluteFilePath()},
                          dir))
        return true;
    qWarning("velmora: the updater could not be started to undo an interrupted update; undoing it here");
    if (!updater.isEmpty()) QDir(QFileInfo(updater).absolutePath()).removeRecursively();
    file_swap::roll_back_unless_installing(base);
    return false;
}

}  // namespace velmora
