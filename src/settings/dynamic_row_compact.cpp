#include "settings/dynamic_row_compact.h"

#include "config/config.h"
#include "config/config_access.h"
#include "base/hotkey_string.h"
#include "input/status_track_key.h"
#include "config/record_fields.h"
#include "overlay/overlay.h"
#include "settings/timer_tab_dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <algorithm>

namespace velmora {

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
    btn_key = new QPushButton(key_, first);
    btn_key->setFixedWidth(56);
    lay->addWidget(chk);
    lay->addWidget(btn_key);
    const Json* rec = _record();
    chk->setChecked(!rec || record_flag(*rec, "enabled", true));
    build_cells(first, column_widths(), QMargins(6, 0, 6, 0), 6, 3, 44, false, btn_key);
    connect(chk, &QCheckBox::toggled, this, &DynamicRowCompact::_on_enabled_toggled);
    connect(btn_key, &QPushButton::clicked, this, &DynamicRowCompact::_on_key_clicked);
}

TimerRowBase::RowDefaults DynamicRowCompact::row_defaults() {
    return RowDefaults{QStringLiteral("BUFF"), QStringLiteral("BUFF"), 30, 10};
}

Json* DynamicRowCompact::record_of(const QString& key) {
    if (!CFG.contains("dynamic_buffs") || !CFG["dynamic_buffs"].is_object()) return nullptr;
    Json& buffs = CFG["dynamic_buffs"];
    const std::string k = key.toStdString();
    return buffs.contains(k) ? &buffs[k] : nullptr;
}

Json* DynamicRowCompact::_record() { return record_of(key_); }

bool DynamicRowCompact::repair_stored_record(const QString& key) {
    return repair_record(record_of(key), row_defaults());
}

QString DynamicRowCompact::_sound_dialog_title() const { return QStringLiteral("단축키타이머 사운드 선택"); }

QString DynamicRowCompact::_icon_dialog_title() const {
    return QStringLiteral("[") + key_ + QStringLiteral("] 아이콘 선택");
}

void DynamicRowCompact::_on_enabled_toggled(bool on) {
    Json* rec = _record();
    if (!rec) return;
    if (!rec->is_object()) *rec = Json::object();
    // The key detectors read the flag at each press; a running card is left alone.
    (*rec)["enabled"] = on;
    _save();
}

void DynamicRowCompact::_after_edit(Field field) {
    Overlay* ov = overlay();
    const Json* rec = _record();
    if (!ov || !rec || !rec->is_object()) return;
    DynamicBuff* card = ov->cards().dynamic_card(key_);
    if (!card) return;
    switch (field) {
    case Field::Duration:
        card->start_over(record_int(*rec, "duration", card->duration));
        break;
    case Field::Alert:
        card->alert_sec = record_int(*rec, "alert_sec", card->alert_sec);
        break;
    case Field::Sound:
        card->sound = record_text(*rec, "sound", {});
        card->sound_vol = record_int(*rec, "vol", 100);
        break;
    case Field::Icon:
        card->set_icon(record_text(*rec, "icon", {}));
        break;
    case Field::Name:
    case Field::Repeat:
        // The title waits for the card's next start; a repetition runs to the end.
        return;
    }
    card->update();
}

void DynamicRowCompact::_on_key_clicked() {
    if (!dialogs() || !dialogs()->capture_key || !_record()) return;
    const std::optional<QString> captured = dialogs()->capture_key(window(), key_);
    // The dialog runs its own event loop: the record may have gone meanwhile.
    if (!captured || !_record()) return;
    const QString new_key = normalize_hotkey_string(*captured);
    if (new_key.isEmpty()) return;
    auto warn = [this](const QString& title, const QString& text) {
        if (dialogs()->show_message) dialogs()->show_message(window(), QMessageBox::Warning, title, text);
    };
    const QString track_key = normalize_hotkey_string(_get_status_track_toggle_key());
    if (!track_key.isEmpty() && new_key == track_key) {
        warn(QStringLiteral("예약 키"),
             track_key + QStringLiteral(" 는 상태창 고정/해제 전용 키라서 사용할 수 없습니다."));
        return;
    }
    if (!CFG.contains("dynamic_buffs") || !CFG["dynamic_buffs"].is_object())
        CFG["dynamic_buffs"] = Json::object();
    Json& buffs = CFG["dynamic_buffs"];
    if (new_key != key_ && buffs.contains(new_key.toStdString())) {
        warn(QStringLiteral("중복 키"), QStringLiteral("이미 사용 중인 키입니다."));
        return;
    }
    QString pause_key = cfg_text("hotkeys_toggle_key").trimmed();
    if (pause_key.isEmpty()) pause_key = QStringLiteral("Pause");
    if (new_key == normalize_hotkey_string(pause_key)) {
        warn(QStringLiteral("토글키 충돌"), QStringLiteral("동적버프 단축키는 토글키와 겹칠 수 없습니다."));
        return;
    }

    const QString old_key = key_;
    if (overlay()) overlay()->remove_dynamic_by_key(old_key);
    const std::string old_k = old_key.toStdString();
    Json rec = std::move(buffs[old_k]);
    buffs.erase(old_k);
    buffs[new_key.toStdString()] = std::move(rec);
    key_ = new_key;
    btn_key->setText(new_key);
    _save();
    if (overlay()) overlay()->rebuild_input_mapping();
    if (dialogs()->show_message)
        dialogs()->show_message(window(), QMessageBox::Information, QStringLiteral("키 변경됨"),
                                old_key + QStringLiteral(" → ") + new_key);
}

}  // namespace velmora
