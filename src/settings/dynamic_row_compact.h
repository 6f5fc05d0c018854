#pragma once

#include "settings/key_binding_button.h"
#include "settings/timer_row_base.h"

namespace velmora {

// One hotkey timer of the "단축키 타이머" page, bound to its record by its
// key, which a rebind changes.
class DynamicRowCompact : public TimerRowBase {
    Q_OBJECT
  public:
    DynamicRowCompact(Overlay* overlay, const QString& key, const TimerTabDialogs* dialogs,
                      std::function<void(const QString&)> on_delete, QWidget* parent = nullptr);

    KeyBindingButton* btn_key = nullptr;

    QString key() const { return key_; }
    void on_enabled_toggled(bool on);
    // Asks for a new key and moves the record there after the checks.
    void on_key_clicked();

    static const QList<int>& column_widths();
  protected:
    std::optional<TimerFields> _timer() const override;
    TimerRef _timer_ref() const override { return TimerRef::hotkey(key_); }
    QString _delete_key() const override { return key_; }
    QString _sound_dialog_title() const override;
    QString _icon_dialog_title() const override;
    void _after_edit(Field field) override;

  private:
    static RowDefaults row_defaults();

    QString key_;
};

}  // namespace velmora
