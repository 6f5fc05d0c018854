#pragma once

#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "integration/status_component.h"

namespace velmora {

// The "상태창" settings tab. It loads the status-tracking component on first
// use, builds its MainWindow (kept hidden) and shows that window's central
// widget. When loading fails it shows "상태창 탭 로드 실패" and the error;
// every call below is then a no-op and try_live_snapshot() gives nothing.
//
// Owned by the settings window. The view window reaches it through the settings
// window for chat mode (set_chat_mode_enabled, notify_chat_enter_pressed,
// get_live_snapshot()["chat_mode"]), the pause relay (set_global_paused), the
// status-track key (toggle_fixed_target_from_foreground) and the live snapshot
// of the automatic pause. The settings window additionally uses
// set_external_owner_hwnd, hide_view_for_minimize, restore_view_after_minimize,
// view_handle and shutdown. Every call swallows the component's failures.
// UI thread only. The calls the view window makes are virtual so tests can
// stand in for the component.
class StatusTab : public QWidget {
    Q_OBJECT
  public:
    // plugin_path: where to load the component from (default: the resource folder).
    explicit StatusTab(QWidget* parent = nullptr, const QString& plugin_path = {});
    ~StatusTab() override;

    bool is_loaded() const { return component_ != nullptr; }
    QString load_error() const { return error_; }
    // The component, for calls not wrapped here; nullptr when it failed to load.
    StatusMainWindow* component() const { return component_; }

    virtual void set_external_owner_hwnd(quint64 hwnd);
    // The owner handle last given (0 when none or not loaded).
    quint64 external_owner_hwnd() const;
    virtual void set_global_paused(bool paused);
    virtual void set_chat_mode_enabled(bool enabled);
    virtual void notify_chat_enter_pressed();
    virtual void toggle_fixed_target_from_foreground();
    // The component's snapshot, or nothing when it is missing or fails (the
    // automatic pause must tell "no readout" from "cannot ask").
    virtual std::optional<QVariantMap> try_live_snapshot();
    // The same, with fallback_snapshot() standing in for nothing.
    QVariantMap get_live_snapshot();

    // Settings window minimised: hide the status view (component's own way).
    void hide_view_for_minimize();
    // Settings window restored: lift the suspension, hide the view, and re-show
    // it only when the component's "show view" box is checked.
    void restore_view_after_minimize();
    // Native handle of the status view (0 when none); counts as the program's own.
    virtual quint64 view_handle();
    // Settings close and exit: the component saves its settings, closes its view
    // and its window.
    void shutdown();

    // Whether one of the program's own windows is over a part of the screen
    // (physical pixels); the component reads no status window under one.
    void set_own_window_over(std::function<bool(const QRect&)> test) {
        own_window_over_ = std::move(test);
    }

    // The snapshot used when the component is missing.
    static QVariantMap fallback_snapshot();

  private:
    void show_failure(const QString& error);
    void hand_templates();

    StatusMainWindow* component_ = nullptr;
    QString error_;
    std::function<bool(const QRect&)> own_window_over_;
};

}  // namespace velmora
