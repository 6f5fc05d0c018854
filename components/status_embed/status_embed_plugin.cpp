/*
 * Creates the component's main window for the host that loaded the plugin.
 */
#include "status_embed_plugin.h"

#include "main_window.h"

namespace velmora::status_embed {

// The window has no parent and no pointer to it is kept here, so its lifetime is up to the caller.
StatusMainWindow* StatusEmbedPlugin::create_main_window(const StatusHostContext& context) {
    return new MainWindow(context);
}

}  // namespace velmora::status_embed
