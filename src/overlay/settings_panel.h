#pragma once

#include <functional>

class QWidget;

namespace velmora {

class Overlay;
class StatusTab;

// What the view window asks of the settings window. The settings window sits a
// layer above the view window and implements this; the start-up says how to
// make one.
class SettingsPanel {
public:
    virtual ~SettingsPanel() = default;

    // The window itself: shown, raised, owner of dialogs, one of the program's own.
    virtual QWidget* panel_window() = 0;
    // The status tab, home of the status component; null until it is built.
    virtual StatusTab* panel_status_tab() const = 0;
    // The main tab's pause controls follow global_paused and the automatic pause.
    virtual void refresh_pause_controls() = 0;
    // "버프창 표시" follows overlay_view_visible without writing back.
    virtual void sync_view_checkbox() = 0;
    // Re-shows the owned views after a restore from minimised, once.
    virtual void restore_views_if_pending() = 0;
};

// Makes the settings window for a view window (which keeps it for its lifetime).
using SettingsPanelFactory = std::function<SettingsPanel*(Overlay& overlay)>;

// Where the view window's parts find the settings window; the view window
// holds it and makes it on first use.
class SettingsPanelAccess {
public:
    virtual ~SettingsPanelAccess() = default;
    // The settings window once made, else null.
    virtual SettingsPanel* settings_panel() const = 0;
    // Makes the settings window hidden when there is none yet; null without a factory.
    virtual SettingsPanel* ensure_settings_window() = 0;
    // The settings window's status tab, null while either is missing.
    StatusTab* settings_status_tab() const {
        SettingsPanel* panel = settings_panel();
        return panel ? panel->panel_status_tab() : nullptr;
    }
};

}  // namespace velmora
