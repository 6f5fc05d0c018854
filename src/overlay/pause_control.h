#pragma once

#include "overlay/cards/pause_toast_popup.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QTimer;
class QWidget;

namespace velmora {

class AutoPause;
class CardBoard;
class ForegroundVisibility;
class SettingsPanelAccess;
class StatusTab;

// The global pause that freezes every card, chat mode, the status-track key
// and the mode toasts above the view window; the 200 ms indicator keeps the
// frame and the toast in step with them.
class PauseControl : public QObject {
    Q_OBJECT
public:
    // What ran when the pause began, so the resume restarts exactly that.
    struct PauseSnapshot {
        bool stopwatch_running = false;
        QMap<QString, bool> fixed;
        QMap<QString, bool> dynamic;
    };

    PauseControl(QWidget& view, CardBoard& cards, ForegroundVisibility& visibility,
                 AutoPause& auto_pause, SettingsPanelAccess& panels);
    ~PauseControl() override;

    // --- global pause ---
    void set_global_pause(bool paused);
    // The player's toggle: ends an automatic pause, flips the pause, tells with a toast.
    void toggle_global_pause();
    bool timers_frozen() const;
    bool runs_at_resume(const QWidget* card) const;
    void set_runs_at_resume(const QWidget* card, bool run);
    // A running card went to another key: what it does at the resume goes with it.
    void rebind_dynamic(const QString& old_key, const QString& new_key);
    const PauseSnapshot& pause_snapshot() const { return _pause_snapshot; }

    // --- chat mode and the status-track key ---
    bool is_chat_mode_active();
    void notify_chat_enter_pressed();
    void toggle_status_fixed_target();
    StatusTab* status_tab_for_chat_mode(bool create_if_missing);
    QString get_status_track_toggle_key() const;
    bool has_toggle_conflict(const QString& toggle_key) const;
    bool ensure_no_toggle_conflict();

    // --- indicator and toasts ---
    void update_input_mode_indicator();
    void show_mode_toast(const QString& text, const QString& kind, bool persistent);
    void clear_mode_toast(const QStringList& kinds = {});
    void show_pause_toast(bool paused);
    void place_mode_toast();
    // The view moved or changed size: the toast follows and stays on top.
    void follow_view();
    PauseToastPopup* toast() const { return _pause_toast; }
    // "pause", "resume", "chat" or an automatic pause's kind; empty without a toast.
    QString toast_kind() const { return _pause_toast_kind; }
    QString toast_text() const;

private:
    QWidget& _view;
    CardBoard& _cards;
    ForegroundVisibility& _visibility;
    AutoPause& _auto_pause;
    SettingsPanelAccess& _panels;

    PauseSnapshot _pause_snapshot;
    QPointer<PauseToastPopup> _pause_toast;
    QString _pause_toast_kind;
    double _status_toggle_guard_ts = 0.0;
    QTimer* _input_mode_indicator_timer = nullptr;
};

}  // namespace velmora
