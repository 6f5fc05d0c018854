#include "support/fake_clock.h"

#include "base/clock.h"

namespace velmora::testing {

FakeClock::FakeClock(qint64 monotonic_ms, qint64 wall_ms) : mono_(monotonic_ms), wall_(wall_ms) {
    clock::set_sources([this] { return mono_; }, [this] { return wall_; });
}

FakeClock::~FakeClock() { clock::set_sources({}, {}); }

void FakeClock::advance(qint64 ms) {
    mono_ += ms;
    wall_ += ms;
}

}  // namespace velmora::testing
