/*
 * Picks the icon for the windows and the tray. The paths must be set before, and the style
 * fallback needs a living QApplication.
 */
#include "app/app_icon.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>

#include "base/app_paths.h"

namespace velmora {

QStringList app_icon_candidates() {
    const AppPaths& p = paths();
    return {join_path(p.RES_BASE, "pp3.ico"), p.APP_ICON_PATH,
            join_path(join_path(p.RES_BASE, "icons"), "app.ico")};
}

QString app_icon_file() {
    for (const QString& path : app_icon_candidates())
        if (QFileInfo(path).isFile()) return path;
    return {};
}

QIcon choose_app_icon() {
    const QString file = app_icon_file();
    if (!file.isEmpty()) {
        QIcon icon(file);
        // A file that exists but gives no icon goes straight to the style's icon; later candidates
        // are not tried.
        if (!icon.isNull()) return icon;
    }
    return QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
}

}  // namespace velmora
