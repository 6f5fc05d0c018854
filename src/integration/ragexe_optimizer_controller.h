#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <functional>

class QProcess;

namespace velmora {

// Switches the game client optimizer on and off: runs the CPU group assigner
// hidden in headless mode, watches it, and asks it to stop through the stop
// file. A start while a stopped child is still undoing its changes waits for
// that child to end, so two assigners never tune the system at once.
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
    // "available" and "enabled" (on and the child still running, or about to start).
    QVariantMap snapshot() const;

    QString program_path() const;
    QString stop_file_path() const;
    void set_watch_interval_ms(int ms);
    int watch_interval_ms() const { return watch_timer_.interval(); }

    // The running child (null when none); the watch tick and the clean-up,
    // run by their timers and callable directly.
    QProcess* child() const { return process_; }
    bool cleanup_pending() const { return cleanup_timer_.isActive(); }
    bool start_pending() const { return start_pending_; }
    void _watch_tick();
    void _cleanup();

signals:
    void stateChanged();

private:
    bool launch();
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
    std::function<quint64()> view_owner_hwnd_;
};

}  // namespace velmora
