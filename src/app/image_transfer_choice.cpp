/*
 * Sets one environment variable on Unix other than macOS for the object's lifetime, and removes it
 * only if this object set it.
 */
#include "app/image_transfer_choice.h"

#include <QByteArray>
#include <QtGlobal>

namespace velmora {

namespace {
constexpr char NO_SHARED_MEMORY[] = "QT_XCB_NO_MITSHM";
}

ImageTransferChoice::ImageTransferChoice() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!qEnvironmentVariableIsSet(NO_SHARED_MEMORY)) set_ = qputenv(NO_SHARED_MEMORY, "1");
#endif
}

ImageTransferChoice::~ImageTransferChoice() {
    if (set_) qunsetenv(NO_SHARED_MEMORY);
}

}  // namespace velmora
