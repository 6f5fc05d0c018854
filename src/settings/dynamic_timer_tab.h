#pragma once

#include "config/timer_records.h"
#include "settings/timer_tab_dialogs.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

class QComboBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace velmora {

class DynamicRowCompact;
class EndSoundButton;
class Overlay;

// The "단축키 타이머" page: the preset selector with its buttons, one row per
// hotkey timer of the active preset (dynamic_buffs), timers added through the
// game database search, the shared end sound.
class DynamicTimerTab : public QObject {
    Q_OBJECT
  public:
    // `dialog_parent` parents the dialogs; `overlay` may be null (edits are stored only).
    DynamicTimerTab(QWidget* dialog_parent, Overlay* overlay);

    TimerTabDialogs dialogs = TimerTabDialogs::real();

    void build_dynamic(QWidget* page);
    void refresh_dynamic_preset_combo();
    void clear_dynamic_runtime_widgets();
    void rebuild_dynamic_rows();
    void add_dynamic_buff();
    void delete_dynamic_buff(const QString& key);

    // The preset selector and its buttons.
    void on_preset_chosen(int index);
    void add_preset();
    void rename_preset();
    void delete_preset();

    // The key a new timer gets: F1…F12, then Q W E R T A S D F G Z X C V B 1…9 0;
    // nullopt when every one of them is taken in `timers`.
    static std::optional<QString> next_free_key(const std::vector<KeyedHotkeyTimer>& timers);

    // The rows, built first if they still wait for the page to show.
    QList<DynamicRowCompact*> rows();

    QPushButton* btn_add = nullptr;
    EndSoundButton* btn_end_sound = nullptr;
    QComboBox* cmb_preset = nullptr;
    QPushButton* btn_preset_add = nullptr;
    QPushButton* btn_preset_rename = nullptr;
    QPushButton* btn_preset_delete = nullptr;
    QScrollArea* scroll = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Builds the rows of the active preset if they wait.
    void build_waiting_rows();

    // Brings selector, cards, rows and key bindings in line with the active preset.
    void after_preset_change();

    QPointer<QWidget> dialog_parent_;
    QPointer<Overlay> overlay_;
    QVBoxLayout* rows_layout_ = nullptr;
    QPointer<QWidget> page_;
    // A row is a dozen styled widgets; with many hotkeys bound they cost
    // megabytes, so they are built when the page first shows.
    bool rows_waiting_ = false;
};

}  // namespace velmora
