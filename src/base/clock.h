#pragma once

#include <QtGlobal>

#include <functional>

// The one place the program reads time from, so tests can drive it.
namespace velmora::clock {

// Milliseconds from an arbitrary fixed start; never goes backwards.
qint64 monotonic_ms();
// Milliseconds since 1970-01-01 UTC.
qint64 wall_ms();

// Replaces the time sources; an empty function restores the system clock.
void set_sources(std::function<qint64()> monotonic, std::function<qint64()> wall);

}  // namespace velmora::clock
