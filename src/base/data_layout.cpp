/*
 * Chooses where writable data lives, sorts files of older layouts into subfolders and fills the
 * user's sound and icon folders from the shipped ones. The functions that tidy, create or fill
 * folders read paths(), so set_paths must run before them; pick_data_dir and user_base_for do not
 * need it. Moves go through unique_dest_path and a rename, so a name clash gives a second file.
 * Copies are written to a .part file and then renamed to the final name.
 */
#include "base/data_layout.h"

#include "base/app_paths.h"
#include "base/clock.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace velmora {

namespace {

// Windows needs the wide form, since a narrow string would be read in the ANSI code page and could
// lose Korean names.
std::filesystem::path fs_path(const QString& p) {
#ifdef Q_OS_WIN
    return std::filesystem::path(p.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(p).toStdString());
#endif
}

// Really writes two bytes and flushes them, so an error held back by Qt's buffer also counts as
// not writable.
bool write_probe(const QString& dir) {
    const QString probe = join_path(dir, ".__write_test__");
    QFile f(probe);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const bool ok = f.write("ok") == 2 && f.flush();
    f.close();
    QFile::remove(probe);
    return ok;
}

// Renames in one step; false (source untouched) on any failure.
bool rename_file(const QString& from, const QString& to) {
    std::error_code ec;
    std::filesystem::rename(fs_path(from), fs_path(to), ec);
    return !ec;
}

}  // namespace

QString user_data_root() {
#ifdef Q_OS_WIN
    const QString root = qEnvironmentVariable("APPDATA");
    if (!root.trimmed().isEmpty()) return root;
    return QDir::homePath();
#else
    // Relative values are invalid by the XDG rules and must be ignored.
    const QString root = qEnvironmentVariable("XDG_DATA_HOME");
    if (!root.trimmed().isEmpty() && QDir::isAbsolutePath(root)) return root;
    return join_path(join_path(QDir::homePath(), ".local"), "share");
#endif
}

QString pick_data_dir(const QString& base) {
    const QString candidate = join_path(base, "data");
    // mkpath also succeeds for a folder that exists but is read-only, so the probe decides.
    if (QDir().mkpath(candidate) && write_probe(candidate)) return QDir(candidate).absolutePath();

    const QString fallback = join_path(join_path(user_data_root(), "Velmora"), "data");
    if (!QDir().mkpath(fallback))
        throw std::runtime_error(("cannot create the data folder " + fallback).toStdString());
    return QDir(fallback).absolutePath();
}

QString user_base_for(const QString& base, const QString& data_dir) {
    const QString own = QDir(join_path(base, "data")).absolutePath();
    if (QDir(data_dir).absolutePath() == own) return QDir::cleanPath(base);
    // For example, a data_dir of /home/u/share/Velmora/data gives /home/u/share/Velmora.
    return QFileInfo(QDir(data_dir).absolutePath()).absolutePath();
}

QString unique_dest_path(const QString& path) {
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one; isSymLink() keeps such a link from
    // being overwritten.
    if (!info.exists() && !info.isSymLink()) return path;
    const QString name = info.fileName();
    const int dot = name.lastIndexOf('.');
    // A leading dot starts no extension: ".profile" is all stem, while "a.tar.gz" splits into
    // "a.tar" and ".gz".
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(clock::wall_ms()).toString("yyyyMMdd_HHmmss");
    const QDir dir = info.dir();
    QString candidate = dir.filePath(stem + "_" + stamp + ext);
    // The first clash gets the stamp alone; further ones within the same second get _2, _3 and so
    // on.
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = dir.filePath(QStringLiteral("%1_%2_%3%4").arg(stem, stamp).arg(n).arg(ext));
    return candidate;
}

void move_file_if_exists(const QString& src, const QString& dest_dir, const QString& dest_name) {
    const QFileInfo info(src);
    if (!info.isFile()) return;
    if (!QDir().mkpath(dest_dir)) return;
    const QString name = dest_name.isEmpty() ? info.fileName() : dest_name;
    // The result is ignored: after a failed rename the source is still in place and a later call
    // can try again.
    rename_file(src, unique_dest_path(join_path(dest_dir, name)));
}

void merge_dir_if_exists(const QString& src, const QString& dest) {
    if (!QFileInfo(src).isDir()) return;
    if (!QDir().mkpath(dest)) return;
    // The listing is complete before the first move, so renaming entries cannot disturb the loop.
    const QFileInfoList entries =
        QDir(src).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString target = join_path(dest, entry.fileName());
        // A link to a folder fails both tests and stays where it is, which also keeps src from
        // being removed below.
        if (entry.isDir() && !entry.isSymLink()) {
            merge_dir_if_exists(entry.absoluteFilePath(), target);
        } else if (entry.isFile()) {
            rename_file(entry.absoluteFilePath(), unique_dest_path(target));
        }
    }
    QDir().rmdir(src);  // only succeeds when everything moved
}

// Can run at every start: once the old files have moved, the calls find no source and return at
// once.
void prepare_data_layout() {
    const AppPaths& p = paths();
    for (const QString& dir : {p.DATA_DIR, p.DATA_DEBUG_DIR, p.DATA_CACHE_DIR, p.DATA_BACKUP_DIR})
        QDir().mkpath(dir);
    merge_dir_if_exists(join_path(p.DATA_DIR, "tts_cache"), p.TTS_CACHE_DIR);
    merge_dir_if_exists(join_path(p.DATA_DIR, "identity_debug"),
                         join_path(p.DATA_DEBUG_DIR, "identity"));
    for (const char* log : {"input_debug.log", "crash.log", "exe_detect_debug.log",
                            "exp_debug.log", "chat_mode_debug.log"})
        move_file_if_exists(join_path(p.DATA_DIR, log), p.DATA_DEBUG_DIR);
    for (const QString& file : {QStringLiteral("config.json.bak"),
                                QStringLiteral("status_config.json.bak"),
                                QStringLiteral("status_config - 복사본.json")})
        move_file_if_exists(join_path(p.DATA_DIR, file), p.DATA_BACKUP_DIR);
    const QString legacy_ui = join_path(p.DATA_BACKUP_DIR, "legacy_ui_assets");
    for (const char* img : {"_chk_checked.png", "_chk_unchecked.png"})
        move_file_if_exists(join_path(p.DATA_DIR, img), legacy_ui);
}

// Run after prepare_data_layout, this deletes just the logs that could not be moved; run before
// it, it would delete logs that would have been kept in the debug folder.
void remove_leftover_logs() {
    for (const char* log : {"input_debug.log", "crash.log", "exe_detect_debug.log"}) {
        const QString path = join_path(paths().DATA_DIR, log);
        if (QFileInfo(path).isFile()) QFile::remove(path);
    }
}

void ensure_dirs() {
    for (const QString& dir : {paths().ICON_DIR, paths().SOUND_DIR})
        if (!QDir().mkpath(dir))
            throw std::runtime_error(("cannot create " + dir).toStdString());
    // Sounds are overwritten with the shipped ones at each call, whereas icons are copied only
    // where missing.
    copy_packaged_dir_to_base("sounds");
    seed_user_icons();
}

void seed_user_icons() {
    const AppPaths& p = paths();
    const QString shipped = join_path(p.BASE, "icons");
    // With USER_BASE equal to BASE, source and target are one folder and there is nothing to copy.
    if (QDir(shipped).absolutePath() == QDir(p.ICON_DIR).absolutePath()) return;
    if (!QFileInfo(shipped).isDir()) return;
    // Only what is missing: an icon the user replaced stays theirs.
    QDirIterator it(shipped, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString target = join_path(p.ICON_DIR, QDir(shipped).relativeFilePath(from));
        if (QFileInfo::exists(target)) continue;
        if (!QDir().mkpath(QFileInfo(target).absolutePath())) continue;
        // An interrupted copy must not leave half an icon under the final name, because the
        // exists() test above would then keep it for good.
        const QString tmp = target + ".part";
        // QFile::copy refuses to overwrite, so a .part file from an earlier run has to go first.
        QFile::remove(tmp);
        if (!QFile::copy(from, tmp) || !rename_file(tmp, target)) QFile::remove(tmp);
    }
}

void copy_packaged_dir_to_base(const QString& name) {
    const AppPaths& p = paths();
    if (!p.packaged) return;
    const QString src = join_path(p.RES_BASE, name);
    const QString dst = join_path(p.USER_BASE.isEmpty() ? p.BASE : p.USER_BASE, name);
    if (QDir(src).absolutePath() == QDir(dst).absolutePath()) return;
    if (!QFileInfo(src).isDir() || !QDir().mkpath(dst)) return;

    const QDir src_dir(src);
    auto copy_files = [&](const QString& from_dir) {
        // For src itself the relative path is ".", which leads to dst.
        const QString to_dir = join_path(dst, src_dir.relativeFilePath(from_dir));
        if (!QDir().mkpath(to_dir)) return;
        for (const QFileInfo& f : QDir(from_dir).entryInfoList(QDir::Files | QDir::Hidden)) {
            const QString target = join_path(to_dir, f.fileName());
            const QString tmp = target + ".part";
            QFile::remove(tmp);
            if (!QFile::copy(f.absoluteFilePath(), tmp)) continue;
            QFile copy(tmp);
            if (copy.open(QIODevice::ReadWrite)) {
                // Gives the copy the shipped file's modification time, which needs the file to be
                // open.
                copy.setFileTime(f.lastModified(), QFileDevice::FileModificationTime);
                copy.close();
            }
            // The rename replaces an existing target, so a user's edit to a shipped file is lost;
            // files with other names stay.
            if (!rename_file(tmp, target)) QFile::remove(tmp);
        }
    };
    // The iterator yields only the folders below src, so src's own files are copied first.
    copy_files(src);
    QDirIterator it(src, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) copy_files(it.next());
}

}  // namespace velmora
