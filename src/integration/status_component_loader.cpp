#include "integration/status_component_loader.h"

#include <QHash>
#include <QPluginLoader>

#include "base/app_paths.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace velmora {

QString status_component_path() {
    return join_path(join_path(paths().RES_BASE, QStringLiteral("plugins")),
                     QStringLiteral("status_embed"));
}

StatusComponentLoad load_status_component(const QString& path) {
    static QHash<QString, StatusComponentLoad> loaded;
    const auto it = loaded.constFind(path);
    if (it != loaded.cend()) return *it;

    StatusComponentLoad result;
    // Never unloaded: the component's windows live until the program ends,
    // and so does its loader. The leak checker is told it is meant.
    auto* loader = new QPluginLoader(path);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_ignore_object(loader);
#endif
    QObject* root = loader->instance();
    if (!root) {
        result.error = loader->errorString();
        delete loader;
    } else if (auto* plugin = qobject_cast<StatusComponentPlugin*>(root)) {
        result.plugin = plugin;
    } else {
        result.error = QStringLiteral("%1: not a status component").arg(loader->fileName());
    }
    loaded.insert(path, result);
    return result;
}

}  // namespace velmora
