/*
 * Declares the Qt plugin object through which a host finds the component by its interface ID and
 * asks for a main window.
 */
#pragma once

#include <QObject>

#include "integration/status_component.h"

namespace velmora::status_embed {

class StatusEmbedPlugin : public QObject, public StatusComponentPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VELMORA_STATUS_COMPONENT_IID)
    Q_INTERFACES(velmora::StatusComponentPlugin)
  public:
    StatusMainWindow* create_main_window(const StatusHostContext& context) override;
};

}  // namespace velmora::status_embed
