#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class QTimer;

namespace velmora {

class KeyPollerHost;

// The program's keyboard input. Keyboard hooks can be blocked while the game
// runs, so the poller asks the platform for the state of the keys it watches
// every KEY_POLLER_INTERVAL_MS and reports press edges to its host.
class KeyPoller : public QObject {
    Q_OBJECT
  public:
    struct Binding {
        QString combo;     // normalised hotkey string
        int vk = 0;        // virtual-key code of its key
        QStringList mods;  // its modifier names
    };
    struct ToggleBinding {
        int vk = 0;
        QStringList mods;
    };

    explicit KeyPoller(KeyPollerHost* overlay, QObject* parent = nullptr);
    ~KeyPoller() override;

    void start();
    void stop();
    // Started and not stopped (it may be waiting for a key change).
    bool is_active() const;
    // Its poll timer runs right now.
    bool is_polling() const;

    // Re-reads the hotkey-timer bindings and the pause toggle key from the configuration.
    void rebuild();

    // One poll; the timer calls it, tests call it directly.
    void tick();

    const QList<Binding>& bindings() const { return _bindings; }
    const std::optional<ToggleBinding>& toggle_binding() const { return _toggle_binding; }

    // Monotonic seconds of the last accepted pause toggle; 0 = none yet.
    double toggle_last_ts = 0;

  private:
    static bool _mods_match(const QStringList& required, const QStringList& held);
    bool _combo_down(int vk, const QStringList& mods, const QStringList& held) const;
    void _tick_toggle(const QStringList& held);
    void _tick_status_track(const QStringList& held);
    void _tick_enter();
    void _tick_bindings(const QStringList& held);
    void _on_keys_changed();

    KeyPollerHost* _overlay;
    QTimer* _timer;
    QList<Binding> _bindings;
    QHash<QString, bool> _prev_down;  // combo -> its key was held at the previous tick
    std::optional<ToggleBinding> _toggle_binding;
    bool _toggle_prev = false;
    bool _status_track_prev = false;
    bool _enter_prev = false;
    bool _started = false;
    bool _keys_watched = false;
};

}  // namespace velmora
