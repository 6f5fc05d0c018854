#pragma once

#include <QString>

#include "integration/status_component.h"

namespace velmora {

struct StatusComponentLoad {
    StatusComponentPlugin* plugin = nullptr;  // null when loading failed
    QString error;
};

// Where the component lives: <resource folder>/plugins/status_embed (+ .so/.dll).
QString status_component_path();
// Loads the component once per file; later calls return the same result.
StatusComponentLoad load_status_component(const QString& path = status_component_path());

}  // namespace velmora
