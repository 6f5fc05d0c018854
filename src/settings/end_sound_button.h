#pragma once

#include <QPushButton>
#include <QString>

namespace velmora {

struct TimerTabDialogs;

// "종료음: …": the end sound shared by every timer of one tab, stored under
// `sound_key` and `vol_key`; a click opens the sound selection.
class EndSoundButton : public QPushButton {
    Q_OBJECT
  public:
    EndSoundButton(QWidget* parent, const QString& sound_key, const QString& vol_key,
                   const QString& dialog_title, const TimerTabDialogs* dialogs);

    void refresh();
    void choose();

  private:
    QString sound_key_;
    QString vol_key_;
    QString title_;
    const TimerTabDialogs* dialogs_;
};

}  // namespace velmora
