#pragma once

#include <QObject>
#include <QVariantMap>

class QTimer;

namespace velmora {

class StatusTab;

// What the automatic pause asks of the view window.
class AutoPauseHost {
public:
    virtual ~AutoPauseHost() = default;
    // The game client is the foreground window.
    virtual bool auto_pause_game_in_front() = 0;
    // The status tab whose live readout is watched; null while there is none.
    virtual StatusTab* auto_pause_status_tab() const = 0;
    // Pauses or resumes every timer and tells the player with a toast.
    virtual void auto_pause_apply(bool paused, const QString& toast, const QString& kind,
                                  bool persistent) = 0;
    // The settings window's pause controls follow.
    virtual void auto_pause_settings_changed() = 0;
};

// Pauses the timers when the game's status readout is lost, and resumes them
// only when the same character is back. Checks every 200 ms.
class AutoPause : public QObject {
    Q_OBJECT
public:
    AutoPause(AutoPauseHost& host, QObject* parent);

    // One check (the timer calls it; tests call it directly).
    void tick();
    // Forgets a pause it holds (a manual pause or resume takes over).
    void clear();
    // Turns it on or off; turning it off ends a pause it holds.
    void set_enabled(bool enabled);

    // Holding a pause of its own.
    bool paused() const { return _paused; }
    // When the readout went missing (seconds on the monotonic clock), 0 when it is there.
    double missing_since() const { return _missing_since; }

private:
    AutoPauseHost& _host;
    QTimer* _timer = nullptr;
    double _delay_sec = 0.3;
    bool _paused = false;
    double _missing_since = 0.0;
    QVariantMap _last_ok_snapshot;
    // The last ready read, waiting for the next one to confirm it.
    QVariantMap _candidate_snapshot;
    QVariantMap _resume_snapshot;
    int _resume_hits = 0;
};

}  // namespace velmora
