#pragma once

#include <QObject>
#include <QSet>
#include <QString>

namespace velmora {

class KeyPollerHost;

// Turns wheel notches into hotkey combinations ("WheelUp", "Alt+WheelDown")
// from the platform's wheel source, which keeps working while the game has the
// focus. A combination goes to an open key capture dialog, to the pause toggle
// or to the hotkey timer bound to it; the wheel itself always reaches the game.
class RawInputWheelHook : public QObject {
    Q_OBJECT
public:
    explicit RawInputWheelHook(KeyPollerHost* overlay, QObject* parent = nullptr);
    ~RawInputWheelHook() override;

    bool _enabled = false;    // the platform can deliver wheel notches
    bool _installed = false;  // notches are being received
    QSet<QString> _keys;      // keys of dynamic_buffs at the last rebuild

    void start();
    void stop();
    void rebuild_mapping();

    // One notch: delta > 0 is away from the user.
    void on_wheel(int delta);
    // Sends a combination where it belongs (all calls queued on the UI thread).
    void dispatch(const QString& combo);

private:
    KeyPollerHost* overlay_;
};

}  // namespace velmora
