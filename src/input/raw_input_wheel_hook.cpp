#include "input/raw_input_wheel_hook.h"

#include "config/config_owner.h"
#include "base/hotkey_string.h"
#include "input/key_capture_dialog.h"
#include "input/key_poller_host.h"
#include "input/key_state.h"
#include "platform/desktop.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace velmora {

RawInputWheelHook::RawInputWheelHook(KeyPollerHost* overlay, QObject* parent)
    : QObject(parent), overlay_(overlay) {
    _enabled = platform::desktop().can_read_wheel();
    if (_enabled) rebuild_mapping();
}

RawInputWheelHook::~RawInputWheelHook() { stop(); }

void RawInputWheelHook::start() {
    if (!_enabled || _installed) return;
    QPointer<RawInputWheelHook> self(this);
    _installed = platform::desktop().start_wheel_source([self](int delta, bool) {
        // A horizontal wheel or tilt counts exactly like the vertical one.
        if (self) self->on_wheel(delta);
    });
}

void RawInputWheelHook::stop() {
    if (!_installed) return;
    _installed = false;
    platform::desktop().stop_wheel_source();
}

void RawInputWheelHook::rebuild_mapping() {
    _keys.clear();
    for (const KeyedHotkeyTimer& t : config().model().hotkey_timers) _keys.insert(t.key);
}

void RawInputWheelHook::on_wheel(int delta) {
    if (delta == 0) return;
    QStringList parts = mods_now();
    parts << (delta > 0 ? QStringLiteral("WheelUp") : QStringLiteral("WheelDown"));
    dispatch(parts.join('+'));
}

void RawInputWheelHook::dispatch(const QString& raw) {
    const QString combo = normalize_hotkey_string(raw);
    if (combo.isEmpty()) return;
    if (auto* dlg = qobject_cast<KeyCaptureDialog*>(QApplication::activeModalWidget())) {
        QMetaObject::invokeMethod(dlg, "capture_wheel_combo", Qt::QueuedConnection,
                                  Q_ARG(QString, combo));
        return;
    }
    if (wheel_capture_notify(combo)) return;
    KeyPollerHost* host = overlay_;
    const QString toggle = normalize_hotkey_string(config().model().hotkeys.toggle_key);
    if (combo == (toggle.isEmpty() ? QStringLiteral("Pause") : toggle)) {
        QTimer::singleShot(0, this, [host] { host->toggle_global_pause(); });
        return;
    }
    if (!_keys.contains(combo) || !config().model().hotkeys.hotkeys_enabled) return;
    if (!config().hotkey_timer_enabled(combo)) return;
    QTimer::singleShot(0, this, [host, combo] { host->spawn_dynamic_slot(combo); });
}

}  // namespace velmora
