#pragma once

#include <QtGlobal>

namespace velmora::testing {

// Takes over the clock seam for its lifetime; time moves only when told to.
class FakeClock {
public:
    explicit FakeClock(qint64 monotonic_ms = 1'000'000, qint64 wall_ms = 1'767'225'600'000);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void advance(qint64 ms);
    void set_wall(qint64 wall_ms) { wall_ = wall_ms; }
    qint64 monotonic() const { return mono_; }
    qint64 wall() const { return wall_; }

private:
    qint64 mono_;
    qint64 wall_;
};

}  // namespace velmora::testing
