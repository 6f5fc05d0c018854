#include "update/update_files.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <functional>

namespace velmora {

namespace {
// The first file, in walk order, that `match` accepts.
QString walk_first(const QString& dir, const std::function<bool(const QString&)>& match) {
    QDir d(dir);
    const QFileInfoList files = d.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                                                QDir::NoSort);
    for (const QFileInfo& f : files)
        if (match(f.fileName())) return f.absoluteFilePath();
    const QFileInfoList dirs = d.entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::NoSort);
    for (const QFileInfo& sub : dirs) {
        const QString found = walk_first(sub.absoluteFilePath(), match);
        if (!found.isEmpty()) return found;
    }
    return {};
}
}  // namespace

UpdateFiles find_update_files(const QString& extracted, const QString& program_name,
                              bool windows_names) {
    UpdateFiles r;
    if (windows_names) {
        const auto is_updater = [](const QString& n) {
            return n.compare(QStringLiteral("updater.exe"), Qt::CaseInsensitive) == 0;
        };
        // The running program's own name first: another ".exe" the walk meets
        // earlier (a redistributable, a tool) is not the program.
        r.new_program = walk_first(extracted, [&](const QString& n) {
            return n.compare(program_name, Qt::CaseInsensitive) == 0 && !is_updater(n);
        });
        if (r.new_program.isEmpty())
            r.new_program = walk_first(extracted, [&](const QString& n) {
                return n.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive) && !is_updater(n);
            });
        if (r.new_program.isEmpty()) {
            r.error = QStringLiteral("업데이트 압축 안에서 exe 파일을 찾지 못했습니다.");
            return r;
        }
        r.updater = walk_first(extracted, is_updater);
        if (r.updater.isEmpty())
            r.error = QStringLiteral("업데이트 압축 안에서 updater.exe 파일을 찾지 못했습니다.");
        return r;
    }
    r.new_program = walk_first(extracted, [&](const QString& n) { return n == program_name; });
    if (r.new_program.isEmpty()) {
        r.error = QStringLiteral("업데이트 압축 안에서 %1 파일을 찾지 못했습니다.").arg(program_name);
        return r;
    }
    r.updater = walk_first(extracted, [](const QString& n) { return n == QLatin1String("updater"); });
    if (r.updater.isEmpty())
        r.error = QStringLiteral("업데이트 압축 안에서 updater 파일을 찾지 못했습니다.");
    return r;
}

}  // namespace velmora

namespace velmora {
void remove_stale_update_folders(const QString& temp_root, qint64 now_ms, qint64 min_age_ms) {
    if (temp_root.isEmpty()) return;
    const QFileInfoList dirs = QDir(temp_root).entryInfoList(
        {QStringLiteral("velmora_update_*")}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo& d : dirs)
        if (d.lastModified().toMSecsSinceEpoch() < now_ms - min_age_ms)
            QDir(d.absoluteFilePath()).removeRecursively();
}
}  // namespace velmora
