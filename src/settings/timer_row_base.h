#pragma once

#include "config/config_owner.h"
#include "config/json.h"
#include "config/record_fields.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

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
// the delete menu. A row keeps no copy of its record: every handler looks it
// up again; name, duration and alert go through the configuration's edit
// operations (config_owner.h), the other fields are edited in CFG in place;
// each edit is saved at once; the subclass says
// where the record lives and what the view window must do after an edit.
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
    void _on_name_committed();
    void _on_duration_committed();
    void _on_alert_committed();
    void _on_sound_clicked();
    void _on_repeat_clicked();
    void _on_icon_find();
    void _on_icon_clear();
    void _refresh_sound_buttons();

    // The delete menu ("버프 삭제: name") and the icon menu ("찾기", "지우기").
    QMenu* _build_context_menu();
    QMenu* _build_icon_menu();

  protected:
    enum class Field { Name, Duration, Alert, Sound, Repeat, Icon };

    struct RowDefaults {
        QString name;            // a missing name field
        QString missing_name;    // a missing record
        int duration = 0;
        int alert_sec = 10;
    };

    TimerRowBase(Overlay* overlay, const TimerTabDialogs* dialogs, RowDefaults defaults,
                 std::function<void(const QString&)> on_delete);

    // Builds the six cells; `first_cell` is column 0; the name fills its column, the
    // time fields take `edit_width` (0: their column's width).
    void build_cells(QWidget* first_cell, const QList<int>& widths, const QMargins& margins,
                     int hspacing, int vspacing, int edit_width, bool name_on_every_keystroke,
                     QWidget* height_reference);

    // The row's record in CFG, or null when it is gone.
    virtual Json* _record() = 0;
    // The row's timer for the configuration's edit operations.
    virtual TimerRef _timer_ref() const = 0;
    // What the delete callback receives (the id, or the current key).
    virtual QString _delete_key() const = 0;
    virtual QString _sound_dialog_title() const = 0;
    virtual QString _icon_dialog_title() const = 0;
    // Brings the view window in line after a stored edit.
    virtual void _after_edit(Field field) = 0;

    // Brings a hand-edited record of the wrong shape to a valid form (a
    // record that is not a map, a name that is not text, a duration that does
    // not read as a number); true when anything changed. The caller saves.
    // The tabs run it before they build the record's row, so that the row
    // shows what the file will hold.
    static bool repair_record(Json* rec, const RowDefaults& defaults);

    void _save();
    Overlay* overlay() const { return overlay_; }
    const TimerTabDialogs* dialogs() const { return dialogs_; }

  private:
    void commit_time(QLineEdit* edit, const char* key, int default_value, Field field);
    void install_context_menu(QWidget* w);
    void fill_from_record();

    QPointer<Overlay> overlay_;
    const TimerTabDialogs* dialogs_;
    RowDefaults defaults_;
    std::function<void(const QString&)> on_delete_;
};

}  // namespace velmora
