#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace velmora::testing {

// Runs the stand-in game client that shows a status window
// (tests/status_client/Ragexe.exe, or $VELMORA_STATUS_CLIENT) and sends it commands. Killed on destruction.
class StatusClientProcess {
  public:
    explicit StatusClientProcess(const QStringList& args = {});
    ~StatusClientProcess();
    StatusClientProcess(const StatusClientProcess&) = delete;
    StatusClientProcess& operator=(const StatusClientProcess&) = delete;

    bool ready() const { return window_ != 0; }
    quint64 window() const { return window_; }
    // Sends one command ("close", "set hp 10/20", ...) and waits until the
    // client has drawn it; false when it refused or did not answer.
    bool command(const QString& line);

  private:
    QString read_line();

    QProcess process_;
    quint64 window_ = 0;
};

}  // namespace velmora::testing
