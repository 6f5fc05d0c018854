#include "settings/fixed_timer_tab.h"

#include "base/clock.h"
#include "config/config.h"
#include "config/presets.h"
#include "overlay/overlay.h"
#include "settings/end_sound_button.h"
#include "settings/fixed_row_compact.h"
#include "settings/timer_page_parts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace velmora {

FixedTimerTab::FixedTimerTab(QWidget* dialog_parent, Overlay* overlay)
    : QObject(dialog_parent), dialog_parent_(dialog_parent), overlay_(overlay) {}

void FixedTimerTab::_build_fixed(QWidget* page) {
    auto* root = new QVBoxLayout(page);
    auto* top = new QHBoxLayout();
    btn_add = new QPushButton(QStringLiteral("+ 타이머 추가"), page);
    btn_add->setFixedHeight(26);
    btn_end_sound = new EndSoundButton(page, QStringLiteral("fixed_end_sound"),
                                       QStringLiteral("fixed_end_sound_vol"),
                                       QStringLiteral("클릭타이머 종료음 선택"), &dialogs);
    top->addWidget(btn_add);
    top->addWidget(btn_end_sound);
    top->addStretch(1);
    root->addLayout(top);

    QList<TimerColumn> columns;
    const QStringList titles = {QStringLiteral("표시"), QStringLiteral("이름"), QStringLiteral("유지"),
                                QStringLiteral("알림"), QStringLiteral("사운드"), QStringLiteral("아이콘")};
    for (int c = 0; c < titles.size(); ++c)
        columns << TimerColumn{FixedRowCompact::column_widths()[c], titles[c]};
    root->addWidget(build_timer_header(page, columns, QMargins(6, 0, 6, 6), 4));
    root->addWidget(build_timer_separator(page));
    const TimerListArea area = build_timer_list_area(page);
    scroll = area.scroll;
    rows_layout_ = area.layout;
    root->addWidget(scroll, 1);

    connect(btn_add, &QPushButton::clicked, this, &FixedTimerTab::_add_fixed_buff);
    _rebuild_fixed_rows();
}

QList<FixedRowCompact*> FixedTimerTab::rows() const {
    QList<FixedRowCompact*> out;
    if (!rows_layout_) return out;
    for (int i = 0; i < rows_layout_->count(); ++i)
        if (auto* row = qobject_cast<FixedRowCompact*>(rows_layout_->itemAt(i)->widget())) out << row;
    return out;
}

void FixedTimerTab::_rebuild_fixed_rows() {
    if (!rows_layout_) return;
    clear_timer_rows(rows_layout_);
    if (!CFG.contains("fixed_buffs") || !CFG["fixed_buffs"].is_array()) return;
    QStringList ids;
    for (const Json& rec : CFG["fixed_buffs"])
        if (rec.is_object() && rec.contains("id")) ids << json_as_text(rec["id"]);
    // The records are put right before any row reads them.
    bool repaired = false;
    for (const QString& id : ids) repaired = FixedRowCompact::repair_stored_record(id) || repaired;
    if (repaired) save_cfg_logged(CFG);
    for (const QString& id : ids)
        append_timer_row(rows_layout_, new FixedRowCompact(overlay_, id, &dialogs, [this](const QString& fid) {
                             _delete_fixed_buff(fid);
                         }));
}

void FixedTimerTab::_add_fixed_buff() {
    if (!dialogs.pick_entry) return;
    const std::optional<QVariantMap> entry = dialogs.pick_entry(dialog_parent_);
    if (!entry) return;
    if (!CFG.contains("fixed_buffs") || !CFG["fixed_buffs"].is_array())
        CFG["fixed_buffs"] = Json::array();
    Json& list = CFG["fixed_buffs"];
    QSet<QString> used;
    for (const Json& rec : list)
        if (rec.is_object() && rec.contains("id")) used.insert(json_as_text(rec["id"]));
    qint64 b = clock::wall_ms();
    while (used.contains(QStringLiteral("npc%1").arg(b))) ++b;

    const EntryTimer t = timer_from_entry(*entry, 1800, QStringLiteral("클릭 타이머"));
    Json rec = Json::object();
    rec["id"] = QStringLiteral("npc%1").arg(b).toStdString();
    rec["show"] = true;
    rec["name"] = t.name.toStdString();
    rec["icon"] = t.icon.toStdString();
    rec["duration"] = t.duration;
    rec["alert_sec"] = t.alert_sec;
    rec["sound"] = "";
    rec["vol"] = 100;
    rec["repeat"] = false;
    list.push_back(std::move(rec));
    save_cfg_logged(CFG);
    _rebuild_fixed_rows();
    if (overlay_) overlay_->rebuild_fixed_widgets();
}

void FixedTimerTab::_delete_fixed_buff(const QString& fixed_id) {
    if (CFG.contains("fixed_buffs") && CFG["fixed_buffs"].is_array()) {
        Json kept = Json::array();
        for (const Json& rec : CFG["fixed_buffs"]) {
            const bool match = rec.is_object() && rec.contains("id") && json_as_text(rec["id"]) == fixed_id;
            if (!match) kept.push_back(rec);
        }
        CFG["fixed_buffs"] = std::move(kept);
    }
    save_cfg_logged(CFG);
    _rebuild_fixed_rows();
    if (overlay_) overlay_->remove_fixed_by_id(fixed_id);
}

}  // namespace velmora
