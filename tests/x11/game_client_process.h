#pragma once

#include "support/screenshots.h"

#include <QProcess>
#include <QStringList>

namespace velmora::testing {

// Runs the stand-in game client (Ragexe.exe, built beside the tests) and
// reads what it reports. Killed on destruction.
class GameClientProcess {
  public:
    explicit GameClientProcess(const QStringList& args = {});
    ~GameClientProcess();
    GameClientProcess(const GameClientProcess&) = delete;
    GameClientProcess& operator=(const GameClientProcess&) = delete;

    bool ready() const { return window_ != 0; }
    quint64 window() const { return window_; }
    quint64 child() const { return child_; }
    qint64 pid() const { return process_.processId(); }
    // "click x y" lines received so far.
    QStringList clicks();

  private:
    QProcess process_;
    quint64 window_ = 0;
    quint64 child_ = 0;
    QStringList clicks_;
};

// Brings a window to the front with xdotool until the platform reports it as
// the foreground window (up to about a second); false when it never does.
bool activate_window(quint64 window);

}  // namespace velmora::testing
