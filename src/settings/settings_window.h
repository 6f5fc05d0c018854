#pragma once

#include "overlay/settings_panel.h"

#include <QPointer>
#include <memory>
#include <QWidget>

class QTabWidget;
class QPushButton;

namespace velmora {

class Overlay;
class StatusTab;
class MainTab;
class FixedTimerTab;
class DynamicTimerTab;
class _ViewOwnerProxy;
class RagexeOptimizerController;
class HudMagnifierController;
class ToolsTab;
class OwnWindowCover;

// The program's one ordinary window: five tabs that edit every setting at
// once. Created once by the view window; closing it ends the program.
class SettingsWindow : public QWidget, public SettingsPanel {
    Q_OBJECT
public:
    explicit SettingsWindow(Overlay* overlay);
    ~SettingsWindow() override;

    Overlay* overlay = nullptr;
    QTabWidget* tabs = nullptr;
    QWidget* tab_general = nullptr;
    QWidget* tab_fixed = nullptr;
    QWidget* tab_dynamic = nullptr;
    StatusTab* tab_status = nullptr;
    QWidget* tab_tools = nullptr;
    QPushButton* btn_update = nullptr;
    _ViewOwnerProxy* _status_view_owner_proxy = nullptr;
    MainTab* main_tab = nullptr;  // the "메인" page's controls
    FixedTimerTab* fixed_tab = nullptr;      // the "클릭 타이머" page
    DynamicTimerTab* dynamic_tab = nullptr;  // the "단축키 타이머" page
    RagexeOptimizerController* optimizer_controller = nullptr;
    HudMagnifierController* magnifier_controller = nullptr;
    ToolsTab* tools_tab = nullptr;  // the "도구모음" page
    // Our windows over the game, which the status component must not read.
    std::unique_ptr<OwnWindowCover> own_window_cover;

    bool _settings_pos_restore_done = false;
    bool _restore_settings_pos_in_progress = false;
    bool _settings_pos_ready_to_save = false;
    bool _min_restore_pending = false;
    bool _views_restore_pending = false;

    // Pause block of the main tab follows global_paused / auto pause settings.
    void refresh_hotkeys_ui();
    // "버프창 표시" follows overlay_view_visible without writing back.
    void sync_overlay_view_checkbox();
    // Writes settings_pos when the window may remember its place.
    void save_settings_pos();
    // The tools page follows the three tools' state.
    void refresh_tools_tab();
    // Starts an update check on demand (the "업데이트" button).
    void on_update_clicked();

    static QString window_title();

    // What the view window asks of it.
    QWidget* panel_window() override { return this; }
    StatusTab* panel_status_tab() const override { return tab_status; }
    void refresh_pause_controls() override { refresh_hotkeys_ui(); }
    void sync_view_checkbox() override { sync_overlay_view_checkbox(); }
    // Re-shows the owned views after a restore from minimised, once.
    void restore_views_if_pending() override;

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build_corner_button();
    void restore_settings_pos();
    void hide_owned_views();
    void queued_restore_check();
};

}  // namespace velmora
