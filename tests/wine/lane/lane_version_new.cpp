// The newer release the wine lane's update test installs over the zip's own.
#include "base/constants.h"

namespace velmora {
extern const QString APP_VERSION = QStringLiteral("2.9.0");
}  // namespace velmora
