#include "config/config.h"
#include "input/key_capture_dialog.h"
#include "input/key_poller_host.h"
#include "input/raw_input_wheel_hook.h"
#include "support/fake_desktop.h"
#include "support/temp_data_dir.h"
#include "support/stored_config.h"

#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

namespace {
struct RecordingHost : KeyPollerHost {
    QStringList calls;
    void spawn_dynamic_slot(const QString& key) override { calls << "spawn:" + key; }
    void toggle_global_pause() override { calls << "pause"; }
    void toggle_status_fixed_target() override { calls << "track"; }
    void notify_chat_enter_pressed() override { calls << "enter"; }
};
Json rec(bool enabled = true) { return Json{{"name", "x"}, {"duration", 30}, {"enabled", enabled}}; }
}  // namespace

class RawInputWheelHookTest : public QObject {
    Q_OBJECT
private slots:
    void notches_become_combinations();
    void toggle_key_and_disabled_records();
    void capture_dialog_takes_everything();
    void stop_and_rebuild();
};

void RawInputWheelHookTest::notches_become_combinations() {
    ScopedFakeDesktop desk;
    TempDataDir dir;
    set_stored("dynamic_buffs", Json{{"WheelUp", rec()}, {"Ctrl+Shift+WheelUp", rec()}, {"WheelDown", rec()}});
    RecordingHost host;
    RawInputWheelHook hook(&host);
    hook.start();
    QVERIFY(hook._installed);
    desk->emit_wheel(120);
    desk->hold_key(0xA2);  // left Ctrl
    desk->hold_key(0x10);  // Shift
    desk->emit_wheel(240);
    desk->release_all_keys();
    desk->emit_wheel(0);                // no delta: nothing
    desk->emit_wheel(-120, true);       // a tilt counts like the wheel
    for (int i = 0; i < 3; ++i) desk->emit_wheel(120);  // three quick notches, three calls
    QVERIFY(host.calls.isEmpty());      // every call is queued
    QTRY_COMPARE(host.calls, (QStringList{"spawn:WheelUp", "spawn:Ctrl+Shift+WheelUp", "spawn:WheelDown",
                                          "spawn:WheelUp", "spawn:WheelUp", "spawn:WheelUp"}));
}

void RawInputWheelHookTest::toggle_key_and_disabled_records() {
    ScopedFakeDesktop desk;
    TempDataDir dir;
    set_stored("hotkeys_toggle_key", "Alt+WheelDown");
    set_stored("dynamic_buffs", Json{{"WheelUp", rec(false)}});
    RecordingHost host;
    RawInputWheelHook hook(&host);
    hook.start();
    desk->hold_key(0x12);
    desk->emit_wheel(-120);
    desk->release_all_keys();
    desk->emit_wheel(120);  // disabled record
    set_stored("dynamic_buffs", Json{{"WheelUp", rec(true)}});
    set_stored("hotkeys_enabled", false);
    desk->emit_wheel(120);  // master switch off
    QTest::qWait(10);
    QCOMPARE(host.calls, QStringList{"pause"});
}

void RawInputWheelHookTest::capture_dialog_takes_everything() {
    ScopedFakeDesktop desk;
    TempDataDir dir;
    set_stored("dynamic_buffs", Json{{"WheelUp", rec()}});
    RecordingHost host;
    RawInputWheelHook hook(&host);
    hook.start();
    KeyCaptureDialog dlg(nullptr, "F1");
    dlg.show();
    desk->hold_key(0x11);
    hook.dispatch("Ctrl+WheelUp");
    desk->release_all_keys();
    QTRY_COMPARE(dlg.value(), QStringLiteral("Ctrl+WheelUp"));
    hook.dispatch("WheelUp");
    QTest::qWait(10);
    QVERIFY(host.calls.isEmpty());
    dlg.reject();
}

void RawInputWheelHookTest::stop_and_rebuild() {
    ScopedFakeDesktop desk;
    TempDataDir dir;
    RecordingHost host;
    RawInputWheelHook hook(&host);
    hook.start();
    desk->emit_wheel(120);  // not bound yet
    set_stored("dynamic_buffs", Json{{"WheelUp", rec()}});
    hook.rebuild_mapping();
    desk->emit_wheel(120);
    hook.stop();
    QVERIFY(!desk->wheel_running());
    desk->emit_wheel(120);
    QTRY_COMPARE(host.calls, QStringList{"spawn:WheelUp"});
}

QTEST_MAIN(RawInputWheelHookTest)
#include "test_raw_input_wheel_hook.moc"
