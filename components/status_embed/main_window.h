/*
 * Declares the window the host drives through the StatusMainWindow interface. Several setters only
 * store a flag, and the host has to call apply_view_visibility for a visibility change to show.
 * The optional flags have three states, and unset is treated as true wherever the window evaluates
 * them. The widgets and the tracker are Qt children, while the view window is owned through a
 * unique_ptr.
 */
#pragma once

#include <QMainWindow>
#include <memory>
#include <optional>

#include "digit_templates.h"
#include "integration/status_component.h"
#include "status_settings.h"

class QLabel;
class QLineEdit;

namespace velmora::status_embed {

class StatusViewWindow;
class StatusTracker;

// The component's window: tracks the fixed game window or the one in front,
// reads its status window (StatusTracker) and the chat state, and shows the
// readout in its tab and its view window.
class MainWindow : public QMainWindow, public StatusMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(const StatusHostContext& context);
    ~MainWindow() override;

    QMainWindow* window() override { return this; }
    void set_external_owner_hwnd(quint64 hwnd) override;
    quint64 external_owner_hwnd() const override { return owner_hwnd_; }
    void set_global_paused(bool paused) override;
    void set_chat_mode_enabled(bool enabled) override;
    void notify_chat_enter_pressed() override;
    void toggle_fixed_target_from_foreground() override;
    QVariantMap get_live_snapshot() override;
    void save_cfg_from_ui() override;

    StatusView* view() override;
    QCheckBox* chk_show_view() override { return chk_show_view_; }
    // Clearing the flag does not bring the view back by itself; apply_view_visibility must follow.
    void set_suspend_view_restore(bool flag) override { suspend_view_restore_ = flag; }
    void hide_view_for_minimize() override;
    void apply_view_visibility() override;
    void set_view_visible_by_fg(std::optional<bool> visible) override {
        // Only stored here. The checkbox handler overwrites it with true when the user toggles the
        // view.
        _view_visible_by_fg = visible;
    }
    void set_tracking_enabled_by_view_state(std::optional<bool> enabled) override {
        _tracking_enabled_by_view_state = enabled;
    }

    DigitTemplates load_templates(const QString& folder) override;
    DigitTemplates load_wt_templates(const QString& folder) override;
    void set_templates(const DigitTemplates& templates, const DigitTemplates& wt_templates,
                       const DigitTemplates& wt_digit_templates) override;

    std::optional<bool> _view_visible_by_fg;
    std::optional<bool> _tracking_enabled_by_view_state;

    StatusTracker* tracker() const { return tracker_; }

  private:
    void refresh_texts();
    QString readout_text() const;
    void report_templates();

    StatusHostContext context_;
    StatusSettings settings_;
    // Not a child of this window, so it is deleted with the members, before Qt deletes the child
    // widgets and the tracker.
    std::unique_ptr<StatusViewWindow> view_;
    QCheckBox* chk_show_view_ = nullptr;
    QLineEdit* key_edit_ = nullptr;
    QLabel* state_label_ = nullptr;
    QLabel* templates_label_ = nullptr;
    QLabel* readout_label_ = nullptr;
    StatusTracker* tracker_ = nullptr;
    // Filled by load_templates and load_wt_templates, and empty if the images came from elsewhere;
    // report_templates then leaves those lines out.
    QList<TemplateSetReport> template_reports_, wt_template_reports_;
    QStringList rejected_templates_;
    quint64 owner_hwnd_ = 0;
    bool paused_ = false;
    bool chat_mode_enabled_ = true;
    // Means something only while chat_mode_enabled_ is true; the snapshot reports the two
    // combined.
    bool chat_active_ = false;
    bool suspend_view_restore_ = false;
    DigitTemplates templates_, wt_templates_, wt_digit_templates_;
};

}  // namespace velmora::status_embed
