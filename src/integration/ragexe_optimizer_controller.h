#pragma once

#include <QObject>
#include <QPointer>
#include <QElapsedTimer>
#include <QTimer>
#include <QVariantMap>

#include <functional>

class QProcess;

namespace velmora {

// Switches the game client optimizer on and off: runs the CPU group assigner
// hidden in headless mode, watches it, and asks it to stop through the stop
// file. A start while an assigner is still undoing its changes (a stopped
// child, one left by an earlier run of this program, a recovery pass) waits
// for it to end, so two assigners never tune the system at once.
class RagexeOptimizerController : public QObject {
    Q_OBJECT
public:
    explicit RagexeOptimizerController(QObject* parent = nullptr);
    ~RagexeOptimizerController() override;

    // Where the settings window's hidden status-view owner is; 0 when none.
    void set_view_owner_hwnd_provider(std::function<quint64()> provider);

    bool is_available() const;
    bool is_enabled() const { return enabled_; }
    void start();
    void stop();
    void shutdown();
    // Runs the assigner's recovery alone when backups of system settings are
    // left from a run that could not put them back; nothing otherwise.
    void recover_leftovers();
    bool recovery_running() const;
    // "available" and "enabled" (on and the child still running, or about to start).
    QVariantMap snapshot() const;

    QString program_path() const;
    QString stop_file_path() const;
    QString lock_file_path() const;
    bool backups_left() const;
    void set_watch_interval_ms(int ms);
    int watch_interval_ms() const { return watch_timer_.interval(); }

    // The running child (null when none); the watch tick and the clean-up,
    // run by their timers and callable directly.
    QProcess* child() const { return process_; }
    bool cleanup_pending() const { return cleanup_timer_.isActive(); }
    bool start_pending() const { return start_pending_; }
    void watch_tick();
    void cleanup();
    // While a start waits for an assigner this controller did not start.
    bool waiting_for_other() const { return other_wait_.isActive(); }
    void other_wait_tick();

signals:
    void stateChanged();

private:
    bool launch();
    QProcess* make_assigner_process(const QStringList& arguments);
    void wait_for_other(qint64 pid);
    void write_stop_file(QProcess* addressee) const;
    void delete_stop_file() const;
    void on_retiring_finished();
    static bool is_running(QProcess* p);

    QProcess* process_ = nullptr;
    QPointer<QProcess> retiring_;  // stopped, still undoing its changes
    bool enabled_ = false;
    bool start_pending_ = false;
    QTimer watch_timer_;
    QTimer cleanup_timer_;
    QTimer other_wait_;
    QElapsedTimer other_waited_;
    qint64 other_pid_ = 0;
    QPointer<QProcess> recovery_;
    std::function<quint64()> view_owner_hwnd_;
};

}  // namespace velmora
