#pragma once

#include "config/config.h"
#include "overlay/overlay.h"
#include "settings/settings_window.h"
#include "support/fake_clock.h"
#include "support/fake_sound_backend.h"
#include "support/fake_status_tab.h"
#include "support/temp_data_dir.h"

#include <QTest>

#include <memory>

namespace velmora::testing {

inline Json hotkey_record(const char* name, int duration, int alert = 0) {
    return Json{{"name", name}, {"icon", ""}, {"duration", duration}, {"alert_sec", alert},
                {"sound", ""},  {"vol", 100}, {"enabled", true},      {"repeat", false}};
}

inline Json click_record(const char* id, const char* name, int duration, bool show = true) {
    return Json{{"id", id},   {"show", show}, {"name", name}, {"icon", ""},
                {"duration", duration}, {"alert_sec", 0}, {"sound", ""}, {"vol", 100},
                {"repeat", false}};
}

// The settings window the view window made, as the start-up makes it.
inline SettingsWindow* settings_window_of(Overlay& overlay) {
    return dynamic_cast<SettingsWindow*>(overlay.settings_panel());
}
inline SettingsWindow* ensure_settings_window(Overlay& overlay) {
    return dynamic_cast<SettingsWindow*>(overlay.ensure_settings_window());
}

// A view window over a temporary data folder, with a stand-in status tab.
struct OverlayFixture {
    // Real time for tests on the X server, where the key poller's debounce runs.
    explicit OverlayFixture(bool fake_time = true)
        : clock(fake_time ? std::make_unique<FakeClock>() : nullptr) {
        Overlay::set_settings_panel_factory(
            [](Overlay& view) -> SettingsPanel* { return new SettingsWindow(&view); });
    }
    TempDataDir dir;
    std::unique_ptr<FakeClock> clock;
    FakeSoundBackend sound;
    std::unique_ptr<Overlay> overlay;
    FakeStatusTab* status = nullptr;

    void start() {
        overlay = std::make_unique<Overlay>();
        SettingsWindow* win = ensure_settings_window(*overlay);
        status = new FakeStatusTab(win);
        win->tab_status = status;
        QCoreApplication::processEvents();
    }
    ~OverlayFixture() {
        if (overlay) delete settings_window_of(*overlay);
        overlay.reset();
    }
};

}  // namespace velmora::testing
