#pragma once

#include <QObject>
#include <QVariantMap>

class QProcess;

namespace velmora {

// Starts and ends the HUD magnifier, a separate program, as a hidden child;
// asks it through a command file to let the player choose the area; reports
// whether it is there and running. The controller does not poll: a child that
// ended by itself is noticed by the next snapshot().
class HudMagnifierController : public QObject {
    Q_OBJECT
public:
    explicit HudMagnifierController(QObject* parent = nullptr);
    ~HudMagnifierController() override;

    // The magnifier program in the resource folder and the runtime it needs.
    bool is_available() const;
    void start();
    // Ends the child at once; it keeps nothing that a sudden end could lose.
    void stop();
    void shutdown() { stop(); }
    // Writes the current epoch milliseconds to the command file.
    void request_selection();
    // "available" and "enabled" (the child process is running).
    QVariantMap snapshot() const;

    QString program_path() const;
    QString command_file_path() const;
    // Held by the running magnifier, which writes its process id there.
    QString lock_file_path() const;
    QProcess* child() const { return process_; }

signals:
    void stateChanged();

private:
    bool is_running() const;
    void forget_process();

    QProcess* process_ = nullptr;
    qint64 last_stamp_ = 0;
};

}  // namespace velmora
