/*
 * Declares the click timer row, whose overrides tell the shared row base which record to edit,
 * which titles its dialogs carry and what to do after an edit.
 */
#pragma once

#include "settings/timer_row_base.h"

namespace velmora {

// One click timer of the "클릭 타이머" page, bound to its record by `id`.
class FixedRowCompact : public TimerRowBase {
    Q_OBJECT
  public:
    FixedRowCompact(Overlay* overlay, const QString& fixed_id, const TimerTabDialogs* dialogs,
                    std::function<void(const QString&)> on_delete, QWidget* parent = nullptr);

    QString fixed_id() const { return id_; }
    void on_show_toggled(bool on);

    static const QList<int>& column_widths();

  protected:
    std::optional<TimerFields> _timer() const override;
    TimerRef _timer_ref() const override { return TimerRef::click(id_); }
    QString _delete_key() const override { return id_; }
    QString _sound_dialog_title() const override;
    QString _icon_dialog_title() const override;
    void _after_edit(Field field) override;

  private:
    static RowDefaults row_defaults();

    // The same id serves for record lookup, timer reference and deletion, so it must match
    // ClickTimer::id.
    QString id_;
};

}  // namespace velmora
