#include "settings/end_sound_button.h"

#include "audio/tts_voices.h"
#include "config/config.h"
#include "config/config_access.h"
#include "settings/timer_tab_dialogs.h"

namespace velmora {

EndSoundButton::EndSoundButton(QWidget* parent, const QString& sound_key, const QString& vol_key,
                               const QString& dialog_title, const TimerTabDialogs* dialogs)
    : QPushButton(parent), sound_key_(sound_key), vol_key_(vol_key), title_(dialog_title),
      dialogs_(dialogs) {
    setFixedSize(128, 26);
    connect(this, &QPushButton::clicked, this, &EndSoundButton::choose);
    refresh();
}

void EndSoundButton::refresh() {
    const QString value = cfg_text(sound_key_);
    // The display name is cut to 12 characters with "…" when longer.
    setText(QStringLiteral("종료음: ") +
            (value.isEmpty() ? QStringLiteral("없음") : _sound_display_name(value, 12)));
    setToolTip(value);
}

void EndSoundButton::choose() {
    if (!dialogs_ || !dialogs_->pick_sound) return;
    int vol = int(cfg_number(vol_key_, 100));
    if (vol <= 0) vol = 100;
    const auto choice = dialogs_->pick_sound(window(), title_, cfg_text(sound_key_), vol);
    if (!choice) return;
    CFG[sound_key_.toStdString()] = choice->sound.toStdString();
    CFG[vol_key_.toStdString()] = choice->vol;
    save_cfg_logged(CFG);
    refresh();
}

}  // namespace velmora
