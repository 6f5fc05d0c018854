/*
 * Keeps one clock reading at start and subtracts it from the current one.
 */
#include "overlay/cards/seam_elapsed_timer.h"

#include "base/clock.h"

namespace velmora {

void SeamElapsedTimer::start() { started_ = clock::monotonic_ms(); }

qint64 SeamElapsedTimer::elapsed() const {
    return isValid() ? clock::monotonic_ms() - started_ : 0;
}

}  // namespace velmora
