#include "base/app_paths.h"
#include "config/path_helpers.h"

#include <QPixmap>

namespace velmora {

QPixmap safe_pixmap(const QString& icon_value) {
    if (icon_value.trimmed().isEmpty()) return {};
    const QString path = resolve_under_dir(paths().ICON_DIR, icon_value);
    QPixmap pm;
    if (!path.isEmpty()) pm.load(path);
    return pm;
}

}  // namespace velmora
