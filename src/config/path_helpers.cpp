/*
 * Shortens a chosen path to a relative one for storing, and turns a stored value back into a path
 * to open, sending "icons" values to their own folders.
 */
#include "config/path_helpers.h"

#include "base/app_paths.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {

QString store_path_relative_if_under(const QString& base_dir, const QString& chosen_path) {
    const QString base = QDir::cleanPath(QFileInfo(base_dir).absoluteFilePath());
    const QString chosen = QDir::cleanPath(QFileInfo(chosen_path).absoluteFilePath());
    const QString rel = QDir(base).relativeFilePath(chosen);
    // A path on another drive stays absolute; one outside climbs with "..".
    if (rel.isEmpty() || QDir::isAbsolutePath(rel) || rel == ".." || rel.startsWith("../"))
        return chosen_path;
    return rel;
}

QString resolve_under_dir(const QString& dir_path, const QString& value) {
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty()) return {};
    if (QDir::isAbsolutePath(trimmed)) return trimmed;
    QString v = trimmed;
    v.replace('\\', '/');
    while (v.startsWith('/')) v.remove(0, 1);
    while (v.endsWith('/')) v.chop(1);
    if (v.isEmpty()) return {};
    // Must come before the general "icons/" case below, which would send these to ICON_DIR.
    if (v.startsWith("icons/skill/") || v.startsWith("icons/item/"))
        return join_path(paths().RES_BASE, v);
    if (v == "icons") return paths().ICON_DIR;
    if (v.startsWith("icons/")) return join_path(paths().ICON_DIR, v.mid(6));
    return join_path(dir_path, v);
}

}  // namespace velmora
