#include "update/archive_extractor.h"

#include "update/file_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace velmora {

namespace {
struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

QString entry_name(archive_entry* e) {
    if (const char* u = archive_entry_pathname_utf8(e)) return QString::fromUtf8(u);
    if (const char* p = archive_entry_pathname(e)) return QString::fromLocal8Bit(p);
    return {};
}

QString refuse(const QString& why) {
    return QStringLiteral("업데이트 압축 파일이 올바르지 않습니다.\n") + why;
}

// Copies the entry's data into `path`, counting toward the unpacked total.
QString write_entry(archive* a, const QString& path, qint64& total, qint64 max_total) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("압축을 풀 파일을 만들지 못했습니다: ") + out.errorString();
    const void* buf = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int r = archive_read_data_block(a, &buf, &size, &offset);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
            return refuse(QString::fromLocal8Bit(archive_error_string(a)));
        total += qint64(size);
        if (total > max_total) return refuse(QStringLiteral("풀린 크기가 너무 큽니다."));
        if (offset != out.pos() && !out.seek(offset))
            return QStringLiteral("압축을 풀지 못했습니다: ") + out.errorString();
        if (out.write(static_cast<const char*>(buf), qint64(size)) != qint64(size))
            return QStringLiteral("압축을 풀지 못했습니다: ") + out.errorString();
    }
    if (!out.flush()) return QStringLiteral("압축을 풀지 못했습니다: ") + out.errorString();
    return {};
}

QString extract_into(const QByteArray& bytes, const QString& dest, const ExtractLimits& limits) {
    std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    archive_read_support_format_zip(a.get());
    archive_read_support_filter_none(a.get());
    if (archive_read_open_memory(a.get(), bytes.constData(), size_t(bytes.size())) != ARCHIVE_OK)
        return refuse(QString::fromLocal8Bit(archive_error_string(a.get())));
    if (!QDir().mkpath(dest)) return QStringLiteral("압축을 풀 폴더를 만들지 못했습니다.");
    const QDir root(dest);
    qint64 entries = 0;
    qint64 total = 0;
    archive_entry* e = nullptr;
    for (;;) {
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
            return refuse(QString::fromLocal8Bit(archive_error_string(a.get())));
        if (++entries > limits.max_entries) return refuse(QStringLiteral("항목이 너무 많습니다."));
        const QString name = entry_name(e);
        if (!safe_entry_name(name)) return refuse(QStringLiteral("허용되지 않는 경로: ") + name);
        if (archive_entry_hardlink(e) || archive_entry_symlink(e))
            return refuse(QStringLiteral("링크는 허용되지 않습니다: ") + name);
        const auto type = archive_entry_filetype(e);
        if (type != AE_IFREG && type != AE_IFDIR)
            return refuse(QStringLiteral("허용되지 않는 항목: ") + name);
        if (archive_entry_size_is_set(e) && archive_entry_size(e) > limits.max_total_bytes - total)
            return refuse(QStringLiteral("풀린 크기가 너무 큽니다."));
        QString rel = name;
        rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString path = root.filePath(rel);
        if (type == AE_IFDIR) {
            if (!QDir().mkpath(path)) return QStringLiteral("압축을 풀 폴더를 만들지 못했습니다.");
            continue;
        }
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return QStringLiteral("압축을 풀 폴더를 만들지 못했습니다.");
        if (QFileInfo::exists(path)) return refuse(QStringLiteral("같은 이름의 항목이 두 번 있습니다: ") + name);
        const QString err = write_entry(a.get(), path, total, limits.max_total_bytes);
        if (!err.isEmpty()) return err;
        // Keep the executable bit a packer set, so the new program can be started.
        if (archive_entry_perm(e) & 0111) {
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner |
                                            QFile::ExeGroup | QFile::ExeOther);
        }
    }
    if (entries == 0) return refuse(QStringLiteral("압축 안에 파일이 없습니다."));
    return {};
}
}  // namespace

bool safe_entry_name(const QString& name) {
    return file_names::safe_relative_name(name.toStdString());
}

QString extract_update_archive(const QString& archive, const QString& dest,
                               const ExtractLimits& limits) {
    QFile f(archive);
    if (!f.open(QIODevice::ReadOnly)) return refuse(f.errorString());
    return extract_update_archive_bytes(f.readAll(), dest, limits);
}

QString extract_update_archive_bytes(const QByteArray& bytes, const QString& dest,
                                     const ExtractLimits& limits) {
    const QString err = extract_into(bytes, dest, limits);
    if (!err.isEmpty()) QDir(dest).removeRecursively();
    return err;
}

}  // namespace velmora
