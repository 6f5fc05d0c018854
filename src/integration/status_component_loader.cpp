#include "integration/status_component_loader.h"

#include <QHash>
#include <QList>
#include <QPluginLoader>

#include "base/app_paths.h"

namespace velmora {

QString status_component_path() {
    return join_path(join_path(paths().RES_BASE, QStringLiteral("plugins")),
                     QStringLiteral("status_embed"));
}

StatusComponentLoad load_status_component(const QString& path) {
    static QHash<QString, StatusComponentLoad> loaded;
    const auto it = loaded.constFind(path);
    if (it != loaded.cend()) return *it;

    // Never unloaded: the component's windows live until the program ends.
    // The loaders are kept here, so that they stay owned rather than lost.
    static QList<QPluginLoader*> kept;

    StatusComponentLoad result;
    auto* loader = new QPluginLoader(path);
    QObject* root = loader->instance();
    if (!root) {
        result.error = loader->errorString();
        delete loader;
    } else if (auto* plugin = qobject_cast<StatusComponentPlugin*>(root)) {
        result.plugin = plugin;
        kept.append(loader);
    } else {
        result.error = QStringLiteral("%1: not a status component").arg(loader->fileName());
        kept.append(loader);
    }
    loaded.insert(path, result);
    return result;
}

}  // namespace velmora
