#pragma once

#include "config/config_owner.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QMenu;
class QPushButton;

namespace velmora {

class Overlay;
struct TimerTabDialogs;

// What one timer row of the click-timer or hotkey-timer tab shares: the name,
// duration and alert fields, the sound and repeat buttons, the icon menu and
// the delete menu. A row keeps no copy of its timer: every handler reads it
// from the configuration's model again, and every edit goes through the
// configuration's edit operations (config_owner.h), which save at once; the
// subclass says which timer it is and what the view window must do after an
// edit.
class TimerRowBase : public QWidget {
    Q_OBJECT
  public:
    ~TimerRowBase() override;

    QCheckBox* chk = nullptr;
    QLineEdit* edit_name = nullptr;
    QLineEdit* edit_duration = nullptr;
    QLineEdit* edit_alert = nullptr;
    QPushButton* btn_sound = nullptr;
    QPushButton* btn_repeat = nullptr;
    QPushButton* btn_icon = nullptr;

    // Handlers of the row's widgets.
    void on_name_committed();
    void on_duration_committed();
    void on_alert_committed();
    void on_sound_clicked();
    void on_repeat_clicked();
    void on_icon_find();
    void on_icon_clear();
    void refresh_sound_buttons();

    // The delete menu ("버프 삭제: name") and the icon menu ("찾기", "지우기").
    QMenu* build_context_menu();
    QMenu* build_icon_menu();

  protected:
    enum class Field { Name, Duration, Alert, Sound, Repeat, Icon };

    // What the row shows while its timer is gone.
    struct RowDefaults {
        QString missing_name;
        int duration = 0;
        int alert_sec = 10;
    };

    // The fields both timer kinds share, as the model reads them.
    struct TimerFields {
        QString name;
        QString icon;
        int duration = 0;
        int alert_sec = 0;
        QString sound;
        int vol = 0;
        bool repeat = false;
    };
    template <typename Timer>
    static TimerFields fields_of(const Timer& t) {
        return {t.name, t.icon, t.duration, t.alert_sec, t.sound, t.vol, t.repeat};
    }

    TimerRowBase(Overlay* overlay, const TimerTabDialogs* dialogs, RowDefaults defaults,
                 std::function<void(const QString&)> on_delete);

    // Builds the six cells; `first_cell` is column 0; the name fills its column, the
    // time fields take `edit_width` (0: their column's width).
    void build_cells(QWidget* first_cell, const QList<int>& widths, const QMargins& margins,
                     int hspacing, int vspacing, int edit_width, bool name_on_every_keystroke,
                     QWidget* height_reference);

    // The row's timer, or nothing when it is gone.
    virtual std::optional<TimerFields> _timer() const = 0;
    // The row's timer for the configuration's edit operations.
    virtual TimerRef _timer_ref() const = 0;
    // What the delete callback receives (the id, or the current key).
    virtual QString _delete_key() const = 0;
    virtual QString _sound_dialog_title() const = 0;
    virtual QString _icon_dialog_title() const = 0;
    // Brings the view window in line after a stored edit.
    virtual void _after_edit(Field field) = 0;

    Overlay* overlay() const { return overlay_; }
    const TimerTabDialogs* dialogs() const { return dialogs_; }

  private:
    void commit_time(QLineEdit* edit, Field field);
    void install_context_menu(QWidget* w);
    void fill_from_record();

    QPointer<Overlay> overlay_;
    const TimerTabDialogs* dialogs_;
    RowDefaults defaults_;
    std::function<void(const QString&)> on_delete_;
};

}  // namespace velmora
