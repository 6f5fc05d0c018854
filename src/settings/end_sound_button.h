#pragma once

#include "config/config_owner.h"

#include <QPushButton>
#include <QString>

namespace velmora {

struct TimerTabDialogs;

// "종료음: …": the end sound shared by every timer of one kind; a click opens
// the sound selection.
class EndSoundButton : public QPushButton {
    Q_OBJECT
  public:
    EndSoundButton(QWidget* parent, TimerRef::Kind kind, const QString& dialog_title,
                   const TimerTabDialogs* dialogs);

    void refresh();
    void choose();

  private:
    TimerRef::Kind kind_;
    QString title_;
    const TimerTabDialogs* dialogs_;
};

}  // namespace velmora
