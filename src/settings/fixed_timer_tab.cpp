/*
 * Runs the click timer page: an add button, a shared end sound and one row per click timer in the
 * config. Additions and deletions change the config first, then rebuild the rows from it, and
 * finally update the overlay if there is one. Rows are built immediately, whether or not the page
 * is visible.
 */
#include "settings/fixed_timer_tab.h"

#include "config/config_owner.h"
#include "overlay/overlay.h"
#include "settings/end_sound_button.h"
#include "settings/fixed_row_compact.h"
#include "settings/timer_page_parts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

FixedTimerTab::FixedTimerTab(QWidget* dialog_parent, Overlay* overlay)
    : QObject(dialog_parent), dialog_parent_(dialog_parent), overlay_(overlay) {}

void FixedTimerTab::build_fixed(QWidget* page) {
    auto* root = new QVBoxLayout(page);
    auto* top = new QHBoxLayout();
    btn_add = new QPushButton(QStringLiteral("+ 타이머 추가"), page);
    btn_add->setFixedHeight(26);
    // Keeps a pointer to `dialogs`, so the tab has to outlive the button, and callbacks replaced
    // later take effect.
    btn_end_sound = new EndSoundButton(page, TimerRef::Kind::Click,
                                       QStringLiteral("클릭타이머 종료음 선택"), &dialogs);
    top->addWidget(btn_add);
    top->addWidget(btn_end_sound);
    top->addStretch(1);
    root->addLayout(top);

    QList<TimerColumn> columns;
    const QStringList titles = {QStringLiteral("표시"), QStringLiteral("이름"), QStringLiteral("유지"),
                                QStringLiteral("알림"), QStringLiteral("사운드"), QStringLiteral("아이콘")};
    // Pairs title and width by index; column_widths() has six entries for the six titles.
    for (int c = 0; c < titles.size(); ++c)
        columns << TimerColumn{FixedRowCompact::column_widths()[c], titles[c]};
    root->addWidget(build_timer_header(page, columns, QMargins(6, 0, 6, 6), 4));
    root->addWidget(build_timer_separator(page));
    const TimerListArea area = build_timer_list_area(page);
    scroll = area.scroll;
    rows_layout_ = area.layout;
    root->addWidget(scroll, 1);

    connect(btn_add, &QPushButton::clicked, this, &FixedTimerTab::add_fixed_buff);
    // Needs rows_layout_, which is set just above; before that the call would return without
    // building a row.
    rebuild_fixed_rows();
}

QList<FixedRowCompact*> FixedTimerTab::rows() const {
    QList<FixedRowCompact*> out;
    if (!rows_layout_) return out;
    for (int i = 0; i < rows_layout_->count(); ++i)
        if (auto* row = qobject_cast<FixedRowCompact*>(rows_layout_->itemAt(i)->widget())) out << row;
    return out;
}

void FixedTimerTab::rebuild_fixed_rows() {
    if (!rows_layout_) return;
    clear_timer_rows(rows_layout_);
    // Ids are copied out first, so row creation does not iterate over the model's own list.
    QStringList ids;
    for (const ClickTimer& t : config().model().click_timers) ids << t.id;
    for (const QString& id : ids)
        append_timer_row(rows_layout_, new FixedRowCompact(overlay_, id, &dialogs, [this](const QString& fid) {
                             delete_fixed_buff(fid);
                         }));
}

void FixedTimerTab::add_fixed_buff() {
    if (!dialogs.pick_entry) return;
    const std::optional<QVariantMap> entry = dialogs.pick_entry(dialog_parent_);
    if (!entry) return;
    const EntryTimer e = timer_from_entry(*entry, 1800, QStringLiteral("클릭 타이머"));
    // Fields not assigned here, the id among them, are left as a new ClickTimer has them.
    ClickTimer t;
    t.name = e.name;
    t.icon = e.icon;
    t.duration = e.duration;
    t.alert_sec = e.alert_sec;
    config().add_click_timer(t);
    rebuild_fixed_rows();
    if (overlay_) overlay_->rebuild_fixed_widgets();
}

// The rows are rebuilt after the record is gone, so the deleted timer cannot reappear in the list.
// The overlay's card goes last.
void FixedTimerTab::delete_fixed_buff(const QString& fixed_id) {
    config().remove_click_timers(fixed_id);
    rebuild_fixed_rows();
    if (overlay_) overlay_->remove_fixed_by_id(fixed_id);
}

}  // namespace velmora
