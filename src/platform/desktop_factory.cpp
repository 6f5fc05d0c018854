#include "platform/desktop.h"
#include "platform/null/null_desktop.h"

#include <QByteArray>
#include <QtGlobal>

namespace velmora::platform {

namespace {
std::unique_ptr<Desktop>& instance() {
    static std::unique_ptr<Desktop> desktop;
    return desktop;
}
}  // namespace

// Test builds register the fake here; the program itself never links it.
std::unique_ptr<Desktop> (*g_fake_desktop_maker)() = nullptr;

std::unique_ptr<Desktop> create_desktop() {
    const QByteArray forced = qgetenv("VELMORA_PLATFORM").trimmed().toLower();
    if (forced == "fake" && g_fake_desktop_maker) return g_fake_desktop_maker();
    // Real implementations are chosen here as they become available.
    return std::make_unique<NullDesktop>();
}

Desktop& desktop() {
    auto& d = instance();
    if (!d) d = create_desktop();
    return *d;
}

std::unique_ptr<Desktop> replace_desktop(std::unique_ptr<Desktop> next) {
    auto previous = std::move(instance());
    instance() = std::move(next);
    return previous;
}

}  // namespace velmora::platform
