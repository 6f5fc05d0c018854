#include "dbsearch/ro_db_icon.h"

#include "base/app_paths.h"
#include "config/path_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

namespace velmora {

namespace {

bool lies_under(const QString& path, const QString& dir) {
    if (dir.isEmpty()) return false;
    const QString root = QFileInfo(dir).canonicalFilePath();
    if (root.isEmpty()) return false;
    return path.startsWith(root + QLatin1Char('/'));
}

}  // namespace

QIcon load_ro_db_icon(const QString& icon_path) {
    if (icon_path.trimmed().isEmpty()) return {};
    const QString resolved = _resolve_under_dir(paths().ICON_DIR, icon_path);
    if (resolved.isEmpty()) return {};
    // The database is outside input: its paths may not climb out of our folders.
    const QString real = QFileInfo(resolved).canonicalFilePath();
    if (real.isEmpty() || !QFileInfo(real).isFile()) return {};
    if (!lies_under(real, paths().RES_BASE) && !lies_under(real, paths().ICON_DIR)) return {};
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
