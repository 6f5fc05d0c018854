#pragma once

// The contract between the program and the status-tracking component, a Qt
// plugin loaded from the resource folder. Header-only on purpose: the plugin
// includes it without linking any of the program's libraries, so it never
// carries a second copy of the program's process-wide state; everything it
// needs from the program comes through StatusHostContext.

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QVariantMap>
#include <QtPlugin>
#include <functional>
#include <optional>

class QCheckBox;
class QMainWindow;

namespace velmora {

namespace platform {
class Desktop;
}

// One digit image the component matches the status readout against.
struct DigitTemplate {
    QString name;        // file name without extension: "0".."9", "slash"
    QString resolution;  // sub-folder: "2k" or "4k"
    QImage image;
};
using DigitTemplates = QList<DigitTemplate>;

// What the program hands the component when it builds its window.
struct StatusHostContext {
    QString data_dir;                        // holds status_config.json
    std::function<int()> get_master_volume;  // the program's master volume 0-100
    platform::Desktop* desktop = nullptr;    // the program's platform seam
    // Whether one of the program's own windows (its helper programs'
    // included) is over this part of the screen, in physical pixels, right
    // now: a capture there shows us, not the game. Kept last so that a
    // component built before it still reads the fields above.
    std::function<bool(const QRect&)> own_window_over;
};

// The component's view window (floats over the game).
class StatusView {
  public:
    virtual ~StatusView() = default;
    virtual void show_view(quint64 owner_hwnd) = 0;
    virtual void hide() = 0;
    virtual void close() = 0;
    virtual bool is_visible() const = 0;
    // Native handle; the program counts it as one of its own windows.
    virtual quint64 native_handle() = 0;
};

// The component's main window, built once and hidden; its central widget is
// what the settings tab shows.
class StatusMainWindow {
  public:
    virtual ~StatusMainWindow() = default;
    virtual QMainWindow* window() = 0;

    virtual void set_external_owner_hwnd(quint64 hwnd) = 0;
    virtual quint64 external_owner_hwnd() const = 0;
    virtual void set_global_paused(bool paused) = 0;
    virtual void set_chat_mode_enabled(bool enabled) = 0;
    // An Enter press in the game while chat mode is enabled: flips the chat state.
    virtual void notify_chat_enter_pressed() = 0;
    // Fixes the foreground game window as the tracked one, or releases it.
    virtual void toggle_fixed_target_from_foreground() = 0;
    // "hwnd", "chat_mode", "tracking_enabled", "identity_ready", "name_sig",
    // "job_sig", "live_preset_slot", "paused", "chat_mode_enabled", "hp", ...
    virtual QVariantMap get_live_snapshot() = 0;
    virtual void save_cfg_from_ui() = 0;

    virtual StatusView* view() = 0;
    virtual QCheckBox* chk_show_view() = 0;
    virtual void set_suspend_view_restore(bool flag) = 0;
    virtual void hide_view_for_minimize() = 0;
    virtual void apply_view_visibility() = 0;
    virtual void set_view_visible_by_fg(std::optional<bool> visible) = 0;
    virtual void set_tracking_enabled_by_view_state(std::optional<bool> enabled) = 0;

    // Digit images: the component reads them, the program hands them back.
    virtual DigitTemplates load_templates(const QString& folder) = 0;
    virtual DigitTemplates load_wt_templates(const QString& folder) = 0;
    virtual void set_templates(const DigitTemplates& templates, const DigitTemplates& wt_templates,
                               const DigitTemplates& wt_digit_templates) = 0;
};

// The plugin's root object implements this.
class StatusComponentPlugin {
  public:
    virtual ~StatusComponentPlugin() = default;
    // Builds the component's MainWindow; the caller owns it.
    virtual StatusMainWindow* create_main_window(const StatusHostContext& context) = 0;
};

}  // namespace velmora

#define VELMORA_STATUS_COMPONENT_IID "org.velmora.StatusComponent/1"
Q_DECLARE_INTERFACE(velmora::StatusComponentPlugin, VELMORA_STATUS_COMPONENT_IID)
