#include "audio/tts_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <vector>

#include "base/clock.h"

namespace velmora {

QString tts_cache_file_name() {
    return QStringLiteral("tts_%1_%2.mp3")
        .arg(clock::wall_ms())
        .arg(QUuid::createUuid().toString(QUuid::Id128));
}

void trim_tts_cache(const QString& dir, int limit) {
    const QFileInfo info(dir);
    if (!info.isDir()) return;
    struct Entry {
        qint64 mtime;
        QString path;
    };
    std::vector<Entry> files;
    const QFileInfoList list =
        QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& f : list) {
        if (!f.fileName().endsWith(QStringLiteral(".mp3"), Qt::CaseInsensitive)) continue;
        const QDateTime t = f.lastModified();
        files.push_back({t.isValid() ? t.toMSecsSinceEpoch() : 0, f.absoluteFilePath()});
    }
    if (int(files.size()) <= limit) return;
    std::stable_sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) {
        return a.mtime != b.mtime ? a.mtime < b.mtime : a.path < b.path;
    });
    const size_t excess = files.size() - size_t(qMax(0, limit));
    // Another worker may have removed the same file already; that is fine.
    for (size_t i = 0; i < excess; ++i) QFile::remove(files[i].path);
}

}  // namespace velmora
