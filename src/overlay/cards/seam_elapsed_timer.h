#pragma once

#include <QtGlobal>

namespace velmora {

// QElapsedTimer's small interface on the program's monotonic clock seam, so
// tests can move a running stopwatch through time without waiting.
class SeamElapsedTimer {
  public:
    void start();
    void invalidate() { started_ = -1; }
    bool isValid() const { return started_ >= 0; }
    // Milliseconds since start(); 0 while invalid.
    qint64 elapsed() const;

  private:
    qint64 started_ = -1;
};

}  // namespace velmora
