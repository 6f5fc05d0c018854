#include "settings/fixed_row_compact.h"

#include "config/config.h"
#include "config/presets.h"
#include "overlay/overlay.h"

#include <QCheckBox>

namespace velmora {

Json* find_fixed_buff(const QString& fixed_id) {
    if (!CFG.contains("fixed_buffs") || !CFG["fixed_buffs"].is_array()) return nullptr;
    for (Json& rec : CFG["fixed_buffs"])
        if (rec.is_object() && rec.contains("id") && json_as_text(rec["id"]) == fixed_id) return &rec;
    return nullptr;
}

const QList<int>& FixedRowCompact::column_widths() {
    static const QList<int> widths = {24, 165, 56, 56, 184, 58};
    return widths;
}

FixedRowCompact::FixedRowCompact(Overlay* overlay, const QString& fixed_id,
                                 const TimerTabDialogs* dialogs,
                                 std::function<void(const QString&)> on_delete, QWidget* parent)
    : TimerRowBase(overlay, dialogs, row_defaults(), std::move(on_delete)),
      id_(fixed_id) {
    setParent(parent);
    chk = new QCheckBox(this);
    const Json* rec = _record();
    chk->setChecked(!rec || record_flag(*rec, "show", true));
    build_cells(chk, column_widths(), QMargins(0, 0, 0, 0), 4, 2, 0, true, nullptr);
    connect(chk, &QCheckBox::toggled, this, &FixedRowCompact::_on_show_toggled);
}

TimerRowBase::RowDefaults FixedRowCompact::row_defaults() {
    return RowDefaults{QStringLiteral("클릭 타이머"), QStringLiteral("NPC 버프"), 1800, 10};
}

bool FixedRowCompact::repair_stored_record(const QString& fixed_id) {
    return repair_record(find_fixed_buff(fixed_id), row_defaults());
}

Json* FixedRowCompact::_record() { return find_fixed_buff(id_); }

QString FixedRowCompact::_sound_dialog_title() const { return QStringLiteral("클릭타이머 사운드 선택"); }

QString FixedRowCompact::_icon_dialog_title() const { return QStringLiteral("NPC버프 아이콘 선택"); }

void FixedRowCompact::_on_show_toggled(bool on) {
    Json* rec = _record();
    if (!rec) return;
    (*rec)["show"] = on;
    _save();
    if (overlay()) overlay()->rebuild_fixed_widgets();
}

void FixedRowCompact::_after_edit(Field field) {
    Overlay* ov = overlay();
    if (!ov) return;
    if (field != Field::Repeat) {
        ov->update_fixed_runtime(id_);
        return;
    }
    const Json* rec = _record();
    FixedBuff* card = ov->cards().fixed_card(id_);
    // A repetition in progress ends at once rather than at the timer's end.
    if (card && rec && !record_flag(*rec, "repeat", false)) card->_silence();
}

}  // namespace velmora
