/*
 * Reads and writes JSON files, with a backup to fall back on when the main file is damaged. Public
 * reads first wait until the writer is idle; public writes turn the value into text on the calling
 * thread and hand it to that writer, which by default calls back into write_json_text_now for the
 * disk work. The helpers ending in _now must therefore stay away from json_writer(): waiting for
 * the writer on its own thread would never end.
 */
#include "config/json_store.h"

#include "base/app_paths.h"
#include "config/json_file_write.h"
#include "config/json_writer.h"
#include "platform/file_sync.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace velmora {

namespace {

std::filesystem::path fs_path(const QString& p) {
#ifdef Q_OS_WIN
    // Wide text keeps characters that the active code page cannot express.
    return std::filesystem::path(p.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(p).toStdString());
#endif
}

// rename(2) / MoveFileEx: replaces the destination in one step.
bool replace_file(const QString& from, const QString& to, QString* error) {
    std::error_code ec;
    std::filesystem::rename(fs_path(from), fs_path(to), ec);
    if (ec && error) *error = QString::fromStdString(ec.message());
    return !ec;
}

void remove_quietly(const QString& path) {
    if (QFileInfo::exists(path)) QFile::remove(path);
}

}  // namespace

std::string json_text(const Json& value, int indent) {
    // Bytes that are not valid UTF-8 become replacement characters; the library's default handler
    // would throw instead.
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

namespace {

Json parse_file_now(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw JsonFileError(("cannot read " + path + ": " + f.errorString()).toStdString());
    const QByteArray bytes = f.readAll();
    try {
        return Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const Json::exception& e) {
        // Turned into JsonFileError so that callers catch one type for unreadable and malformed
        // files alike.
        throw JsonFileError(("malformed JSON in " + path + ": " + e.what()).toStdString());
    }
}

bool parses_now(const QString& path) {
    try {
        parse_file_now(path);
        return true;
    } catch (const JsonFileError&) {
        return false;
    }
}

// Best effort: errors are not reported and the caller goes on. The copy is made under a temporary
// name and then renamed, so an interrupted copy leaves the previous backup whole.
void backup_valid_json_now(const QString& path, const QString& backup) {
    if (!QFileInfo::exists(path) || !parses_now(path)) return;
    const QString tmp = backup + ".tmp";
    // QFile::copy does not overwrite, so a leftover temporary file would make it fail.
    remove_quietly(tmp);
    bool ok = QFile::copy(path, tmp);
    if (ok) {
        QFile copy(tmp);
        const QDateTime mtime = QFileInfo(path).lastModified();
        if (copy.open(QIODevice::ReadWrite)) {
            // Gives the backup the time of the content it holds; setFileTime needs an open file.
            copy.setFileTime(mtime, QFileDevice::FileModificationTime);
            copy.close();
        }
        ok = replace_file(tmp, backup, nullptr);
    }
    if (!ok) remove_quietly(tmp);
}

}  // namespace

// Runs on the writer thread: it must not read the program's folder settings,
// which the UI thread owns; the caller resolved the backup path.
std::string write_json_text_now(const QString& path, const std::string& text,
                                const QString& backup_path) {
    const QString tmp = path + ".tmp";
    QString error;
    bool ok = false;
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!backup_path.isEmpty()) backup_valid_json_now(path, backup_path);
        QFile f(tmp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error = f.errorString();
        } else {
            const qint64 n = f.write(text.data(), static_cast<qint64>(text.size()));
            if (n != static_cast<qint64>(text.size()) || !f.flush()) {
                // The data must be on the disk before the rename; otherwise a power loss could
                // leave the final name pointing at incomplete content.
                error = f.errorString();
            } else if (!platform::sync_file_to_disk(f.handle())) {
                error = QStringLiteral("cannot force the file to disk");
            } else {
                // Windows does not normally rename a file that is still open.
                f.close();
                ok = replace_file(tmp, path, &error);
            }
        }
    } catch (const std::exception& e) {
        // An exception leaving the writer thread would end the process, so it is passed on as
        // error text.
        error = QString::fromUtf8(e.what());
    }
    // After a successful rename there is nothing left to remove; after a failure this deletes the
    // partial file, which f has closed on leaving the try block.
    remove_quietly(tmp);
    if (ok) return {};
    if (error.isEmpty()) error = QStringLiteral("unknown error");
    return ("cannot write " + path + ": " + error).toStdString();
}

// Readers wait for queued writes: whoever reads a file back sees its newest content.
Json read_json_file(const QString& path) {
    json_writer().wait_idle();
    return parse_file_now(path);
}

QString data_backup_path_for(const QString& path) {
    const QString name = QFileInfo(path).fileName() + ".bak";
    const QString dir = paths().DATA_BACKUP_DIR;
    if (!dir.isEmpty() && QDir().mkpath(dir)) return join_path(dir, name);
    return path + ".bak";
}

void backup_valid_json(const QString& path) {
    json_writer().wait_idle();
    backup_valid_json_now(path, data_backup_path_for(path));
}

void write_json_atomic(const QString& path, const Json& value, bool make_backup, int indent) {
    const std::string error = json_writer().write_and_wait(
        path, json_text(value, indent), make_backup ? data_backup_path_for(path) : QString());
    if (!error.empty()) throw JsonFileError(error);
}

void write_json_queued(const QString& path, const Json& value, bool make_backup, int indent) {
    json_writer().submit(path, json_text(value, indent),
                         make_backup ? data_backup_path_for(path) : QString());
}

Json load_json_with_backup(const QString& path) {
    try {
        return read_json_file(path);
    } catch (const JsonFileError&) {
    }
    std::string last_error;
    for (const QString& candidate : {data_backup_path_for(path), path + ".bak"}) {
        try {
            Json value = read_json_file(candidate);
            // No backup is asked for, as the main file has just failed to load. Restoring is part
            // of success: if this write throws, the loop moves on to the next candidate.
            write_json_atomic(path, value, false);
            return value;
        } catch (const JsonFileError& e) {
            last_error = e.what();
        }
    }
    // The text describes the last candidate tried, not the main file.
    throw JsonFileError(last_error);
}

Json deepcopy_jsonable(const Json& value) {
    if (value.is_discarded()) return Json::object();
    return value;  // Json values own their children: a copy is deep.
}

}  // namespace velmora
