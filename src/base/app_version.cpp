/*
 * Turns the VELMORA_VERSION macro into the program-wide APP_VERSION string.
 */
#include "base/constants.h"

#include "velmora_version.h"

namespace velmora {
extern const QString APP_VERSION = QStringLiteral(VELMORA_VERSION);
}  // namespace velmora
