/*
 * Implements the row of one click timer: a checkbox for showing it, plus the cells built by the
 * base class. The row keeps the timer's id and looks the record up in the config at each use, so a
 * record that has vanished is noticed. Edits are then carried to the overlay if there is one.
 */
#include "settings/fixed_row_compact.h"

#include "overlay/overlay.h"

#include <QCheckBox>

#include <algorithm>

namespace velmora {

namespace {

// Returns null when no timer has this id. The pointer leads into the model's list, so use it
// before the list changes.
const ClickTimer* click_timer_of(const QString& id) {
    const auto& timers = config().model().click_timers;
    const auto it = std::find_if(timers.begin(), timers.end(), [&](const ClickTimer& t) { return t.id == id; });
    return it == timers.end() ? nullptr : &*it;
}

}  // namespace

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
    const ClickTimer* t = click_timer_of(id_);
    // A missing record counts as shown. The toggled signal is connected further down, so setting
    // the initial state writes nothing to the config.
    chk->setChecked(!t || t->show);
    build_cells(chk, column_widths(), QMargins(0, 0, 0, 0), 4, 2, 0, true, nullptr);
    connect(chk, &QCheckBox::toggled, this, &FixedRowCompact::on_show_toggled);
}

TimerRowBase::RowDefaults FixedRowCompact::row_defaults() {
    return RowDefaults{QStringLiteral("NPC 버프"), 1800, 10};
}

std::optional<TimerRowBase::TimerFields> FixedRowCompact::_timer() const {
    const ClickTimer* t = click_timer_of(id_);
    return t ? std::optional(fields_of(*t)) : std::nullopt;
}

QString FixedRowCompact::_sound_dialog_title() const { return QStringLiteral("클릭타이머 사운드 선택"); }

QString FixedRowCompact::_icon_dialog_title() const { return QStringLiteral("NPC버프 아이콘 선택"); }

void FixedRowCompact::on_show_toggled(bool on) {
    // The overlay's widgets are rebuilt if the config call reports success; otherwise they stay
    // untouched.
    if (config().set_click_timer_shown(id_, on) && overlay()) overlay()->rebuild_fixed_widgets();
}

void FixedRowCompact::_after_edit(Field field) {
    Overlay* ov = overlay();
    if (!ov) return;
    if (field != Field::Repeat) {
        ov->update_fixed_runtime(id_);
        return;
    }
    const std::optional<TimerFields> t = _timer();
    // There may be no card for this timer, hence the null check below.
    FixedBuff* card = ov->cards().fixed_card(id_);
    // A repetition in progress ends at once rather than at the timer's end.
    if (card && t && !t->repeat) card->silence();
}

}  // namespace velmora
