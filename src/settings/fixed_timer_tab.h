#pragma once

#include "settings/timer_tab_dialogs.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace velmora {

class EndSoundButton;
class FixedRowCompact;
class Overlay;

// The "클릭 타이머" page: one row per click timer of fixed_buffs, timers
// added through the game database search, the shared end sound.
class FixedTimerTab : public QObject {
    Q_OBJECT
  public:
    // `dialog_parent` parents the dialogs; `overlay` may be null (edits are stored only).
    FixedTimerTab(QWidget* dialog_parent, Overlay* overlay);

    TimerTabDialogs dialogs = TimerTabDialogs::real();

    void build_fixed(QWidget* page);
    void rebuild_fixed_rows();
    void add_fixed_buff();
    void delete_fixed_buff(const QString& fixed_id);

    // The rows in display order.
    QList<FixedRowCompact*> rows() const;

    QPushButton* btn_add = nullptr;
    EndSoundButton* btn_end_sound = nullptr;
    QScrollArea* scroll = nullptr;

  private:
    QPointer<QWidget> dialog_parent_;
    QPointer<Overlay> overlay_;
    QVBoxLayout* rows_layout_ = nullptr;
};

}  // namespace velmora
