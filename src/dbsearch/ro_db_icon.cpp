#include "dbsearch/ro_db_icon.h"

#include "base/app_paths.h"
#include "config/path_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

namespace velmora {

namespace {

// A folder's real path; its cleaned absolute path while it does not exist.
QString real_dir(const QString& dir) {
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(dir).absoluteFilePath()) : canonical;
}

bool lies_under(const QString& path, const QString& dir) {
    if (dir.isEmpty()) return false;
    return path.startsWith(real_dir(dir) + QLatin1Char('/'));
}

// Where the value leads, links followed (for a file not there yet, through
// its folder); "" for nothing.
QString icon_target(const QString& value) {
    const QString resolved = resolve_under_dir(paths().ICON_DIR, value);
    if (resolved.isEmpty()) return {};
    const QString canonical = QFileInfo(resolved).canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    const QFileInfo info(QDir::cleanPath(QFileInfo(resolved).absoluteFilePath()));
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

}  // namespace

QString ro_db_icon_value(const QString& icon_path) {
    QString value = icon_path.trimmed();
    value.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (value.isEmpty()) return {};
    // The database is outside input: its paths may not climb out of our folders.
    const QString target = icon_target(value);
    if (target.isEmpty()) return {};
    if (!lies_under(target, paths().RES_BASE) && !lies_under(target, paths().ICON_DIR)) return {};
    return value;
}

QIcon load_ro_db_icon(const QString& icon_path) {
    const QString value = ro_db_icon_value(icon_path);
    if (value.isEmpty()) return {};
    const QString real = icon_target(value);
    if (!QFileInfo(real).isFile()) return {};
    QImageReader reader(real);
    const QImage image = reader.read();
    if (image.isNull()) return {};
    return QIcon(QPixmap::fromImage(image));
}

QIcon RoDbIconCache::icon(const QString& icon_path) {
    auto it = icons_.constFind(icon_path);
    if (it != icons_.constEnd()) return *it;
    const QIcon icon = load_ro_db_icon(icon_path);
    icons_.insert(icon_path, icon);
    return icon;
}

}  // namespace velmora
