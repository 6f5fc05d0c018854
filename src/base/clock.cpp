#include "base/clock.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace velmora::clock {

namespace {
struct Sources {
    std::function<qint64()> monotonic;
    std::function<qint64()> wall;
};
Sources& sources() {
    static Sources s;
    return s;
}
qint64 system_monotonic_ms() {
    // Time since an arbitrary point long before start (boot on most systems), so
    // that 0 can mean "never" to callers.
    QElapsedTimer t;
    t.start();
    return t.msecsSinceReference();
}
}  // namespace

qint64 monotonic_ms() {
    const auto& s = sources();
    return s.monotonic ? s.monotonic() : system_monotonic_ms();
}

qint64 wall_ms() {
    const auto& s = sources();
    return s.wall ? s.wall() : QDateTime::currentMSecsSinceEpoch();
}

void set_sources(std::function<qint64()> monotonic, std::function<qint64()> wall) {
    sources() = {std::move(monotonic), std::move(wall)};
}

}  // namespace velmora::clock
