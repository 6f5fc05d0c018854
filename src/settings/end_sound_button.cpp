/*
 * Shows the end sound of one timer kind on a button and lets a click replace it. The config is
 * read anew for each display and each click, so the button keeps no sound of its own; after an
 * outside change, refresh() updates the text.
 */
#include "settings/end_sound_button.h"

#include "audio/tts_voices.h"
#include "settings/timer_tab_dialogs.h"

namespace velmora {

namespace {

struct EndSound {
    QString sound;
    int vol;
};

// Any kind other than Click gets the dynamic pair.
EndSound end_sound_of(TimerRef::Kind kind) {
    const EndSounds& e = config().model().end_sounds;
    return kind == TimerRef::Kind::Click ? EndSound{e.fixed_sound, e.fixed_vol}
                                         : EndSound{e.dynamic_sound, e.dynamic_vol};
}

}  // namespace

EndSoundButton::EndSoundButton(QWidget* parent, TimerRef::Kind kind, const QString& dialog_title,
                               const TimerTabDialogs* dialogs)
    : QPushButton(parent), kind_(kind), title_(dialog_title), dialogs_(dialogs) {
    setFixedSize(128, 26);
    connect(this, &QPushButton::clicked, this, &EndSoundButton::choose);
    refresh();
}

void EndSoundButton::refresh() {
    const QString value = end_sound_of(kind_).sound;
    // The display name is cut to 12 characters with "…" when longer.
    setText(QStringLiteral("종료음: ") +
            (value.isEmpty() ? QStringLiteral("없음") : sound_display_name(value, 12)));
    setToolTip(value);
}

void EndSoundButton::choose() {
    if (!dialogs_ || !dialogs_->pick_sound) return;
    // The dialog opens at the stored volume if that is above zero, else at 100: 40 stays 40, 0
    // becomes 100.
    const EndSound current = end_sound_of(kind_);
    const auto choice =
        dialogs_->pick_sound(window(), title_, current.sound, current.vol > 0 ? current.vol : 100);
    if (!choice) return;
    config().set_end_sound(kind_, choice->sound, choice->vol);
    refresh();
}

}  // namespace velmora
