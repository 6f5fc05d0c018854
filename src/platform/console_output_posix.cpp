#include "platform/console_output.h"

#include <cstdio>

namespace velmora::platform {

void print_to_console(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

}  // namespace velmora::platform
