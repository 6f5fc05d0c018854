#include "settings/dynamic_row_compact.h"

#include "base/hotkey_string.h"
#include "input/status_track_key.h"
#include "overlay/overlay.h"
#include "settings/timer_tab_dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <algorithm>

namespace velmora {

namespace {

const HotkeyTimer* hotkey_timer_of(const QString& key) {
    const auto& timers = config().model().hotkey_timers;
    const auto it =
        std::find_if(timers.begin(), timers.end(), [&](const KeyedHotkeyTimer& t) { return t.key == key; });
    return it == timers.end() ? nullptr : &it->timer;
}

}  // namespace

const QList<int>& DynamicRowCompact::column_widths() {
    static const QList<int> widths = {84, 110, 44, 44, 184, 60};
    return widths;
}

DynamicRowCompact::DynamicRowCompact(Overlay* overlay, const QString& key,
                                     const TimerTabDialogs* dialogs,
                                     std::function<void(const QString&)> on_delete, QWidget* parent)
    : TimerRowBase(overlay, dialogs, row_defaults(), std::move(on_delete)),
      key_(key) {
    setParent(parent);
    auto* first = new QWidget(this);
    auto* lay = new QHBoxLayout(first);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);
    chk = new QCheckBox(first);
    btn_key = new KeyBindingButton(key_, first);
    btn_key->setFixedWidth(56);
    lay->addWidget(chk);
    lay->addWidget(btn_key);
    const HotkeyTimer* t = hotkey_timer_of(key_);
    chk->setChecked(!t || t->enabled);
    build_cells(first, column_widths(), QMargins(6, 0, 6, 0), 6, 3, 44, false, btn_key);
    connect(chk, &QCheckBox::toggled, this, &DynamicRowCompact::on_enabled_toggled);
    connect(btn_key, &QPushButton::clicked, this, &DynamicRowCompact::on_key_clicked);
}

TimerRowBase::RowDefaults DynamicRowCompact::row_defaults() {
    return RowDefaults{QStringLiteral("BUFF"), 30, 10};
}

std::optional<TimerRowBase::TimerFields> DynamicRowCompact::_timer() const {
    const HotkeyTimer* t = hotkey_timer_of(key_);
    return t ? std::optional(fields_of(*t)) : std::nullopt;
}

QString DynamicRowCompact::_sound_dialog_title() const { return QStringLiteral("단축키타이머 사운드 선택"); }

QString DynamicRowCompact::_icon_dialog_title() const {
    return QStringLiteral("[") + key_ + QStringLiteral("] 아이콘 선택");
}

void DynamicRowCompact::on_enabled_toggled(bool on) {
    // The key detectors read the flag at each press; a running card is left alone.
    config().set_hotkey_timer_enabled(key_, on);
}

void DynamicRowCompact::_after_edit(Field field) {
    Overlay* ov = overlay();
    const std::optional<TimerFields> t = _timer();
    if (!ov || !t) return;
    DynamicBuff* card = ov->cards().dynamic_card(key_);
    if (!card) return;
    switch (field) {
    case Field::Duration:
        card->start_over(t->duration);
        break;
    case Field::Alert:
        card->alert_sec = t->alert_sec;
        break;
    case Field::Sound:
        card->sound = t->sound;
        card->sound_vol = t->vol;
        break;
    case Field::Icon:
        card->set_icon(t->icon);
        break;
    case Field::Name:
    case Field::Repeat:
        // The title waits for the card's next start; a repetition runs to the end.
        return;
    }
    card->update();
}

void DynamicRowCompact::on_key_clicked() {
    if (!dialogs() || !dialogs()->capture_key || !_timer()) return;
    const std::optional<QString> captured = dialogs()->capture_key(window(), key_);
    // The dialog runs its own event loop: the timer may have gone meanwhile.
    if (!captured || !_timer()) return;
    const QString new_key = normalize_hotkey_string(*captured);
    if (new_key.isEmpty()) return;
    auto warn = [this](const QString& title, const QString& text) {
        if (dialogs()->show_message) dialogs()->show_message(window(), QMessageBox::Warning, title, text);
    };
    const QString track_key = normalize_hotkey_string(get_status_track_toggle_key());
    if (!track_key.isEmpty() && new_key == track_key) {
        warn(QStringLiteral("예약 키"),
             track_key + QStringLiteral(" 는 상태창 고정/해제 전용 키라서 사용할 수 없습니다."));
        return;
    }
    if (new_key != key_ && hotkey_timer_of(new_key)) {
        warn(QStringLiteral("중복 키"), QStringLiteral("이미 사용 중인 키입니다."));
        return;
    }
    QString pause_key = config().model().hotkeys.toggle_key.trimmed();
    if (pause_key.isEmpty()) pause_key = QStringLiteral("Pause");
    if (new_key == normalize_hotkey_string(pause_key)) {
        warn(QStringLiteral("토글키 충돌"), QStringLiteral("동적버프 단축키는 토글키와 겹칠 수 없습니다."));
        return;
    }

    const QString old_key = key_;
    // Its own key again moves nothing when the record is last already.
    config().rebind_hotkey_timer(old_key, new_key);
    // The buff in the game runs on: so does its card, now under the new key.
    if (overlay()) overlay()->rebind_dynamic(old_key, new_key);
    key_ = new_key;
    btn_key->set_binding(new_key);
    if (overlay()) overlay()->rebuild_input_mapping();
    if (dialogs()->show_message)
        dialogs()->show_message(window(), QMessageBox::Information, QStringLiteral("키 변경됨"),
                                old_key + QStringLiteral(" → ") + new_key);
}

}  // namespace velmora
