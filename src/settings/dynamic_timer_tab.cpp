/*
 * Runs the hotkey timer page: a preset selector, an add button, a shared end sound and a list of
 * timer rows. The config model holds the state; the rows, the selector and the overlay's key
 * mapping are derived from it and refreshed after a change. Rows are built lazily: a rebuild
 * empties the list and raises rows_waiting_, and the rows appear when the page shows or when
 * rows() is called. build_dynamic has to run first, since the layout and the selector stay null
 * until then. The overlay may be absent, and edits then go to the config alone.
 */
#include "settings/dynamic_timer_tab.h"

#include "config/config_owner.h"
#include "overlay/overlay.h"
#include "settings/dynamic_row_compact.h"
#include "settings/end_sound_button.h"
#include "settings/timer_page_parts.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora {

namespace {
// An unnamed preset is listed under its id, so its entry in the selector is not blank.
QString preset_label(const HotkeyPreset& preset) { return preset.name.isEmpty() ? preset.id : preset.name; }

// The current preset, or null when there is none.
const HotkeyPreset* current_preset() {
    // The result points into the model's own list, so a change to the presets can invalidate it.
    // Callers take the label or id out of it before they open a dialog, and do not read it
    // afterwards.
    const ConfigModel& m = config().model();
    for (const HotkeyPreset& p : m.presets)
        if (p.id == m.current_preset) return &p;
    return nullptr;
}
}  // namespace

// Both arguments are kept as QPointer members, which turn null when the widget is destroyed; the
// later checks of overlay_ rely on that. No widget is created until build_dynamic.
DynamicTimerTab::DynamicTimerTab(QWidget* dialog_parent, Overlay* overlay)
    : QObject(dialog_parent), dialog_parent_(dialog_parent), overlay_(overlay) {}

void DynamicTimerTab::build_dynamic(QWidget* page) {
    page_ = page;
    // Lets eventFilter see the page's Show event, which is what triggers the delayed row building.
    page->installEventFilter(this);
    auto* root = new QVBoxLayout(page);
    auto* top = new QHBoxLayout();
    btn_add = new QPushButton(QStringLiteral("+ 타이머 추가"), page);
    btn_add->setFixedHeight(26);
    // The button gets the address of `dialogs`, not a copy, so a callback replaced later is used
    // at the next click. The tab must outlive the button for the same reason.
    btn_end_sound = new EndSoundButton(page, TimerRef::Kind::Hotkey,
                                       QStringLiteral("단축키타이머 종료음 선택"), &dialogs);
    cmb_preset = new QComboBox(page);
    cmb_preset->setFixedSize(150, 26);
    auto make_button = [page](const QString& text, int width) {
        auto* b = new QPushButton(text, page);
        b->setFixedSize(width, 26);
        return b;
    };
    btn_preset_add = make_button(QStringLiteral("추가"), 52);
    btn_preset_rename = make_button(QStringLiteral("이름변경"), 72);
    btn_preset_delete = make_button(QStringLiteral("삭제"), 52);
    top->addWidget(btn_add);
    top->addWidget(btn_end_sound);
    top->addStretch(1);
    top->addWidget(cmb_preset);
    top->addWidget(btn_preset_add);
    top->addWidget(btn_preset_rename);
    top->addWidget(btn_preset_delete);
    root->addLayout(top);

    QList<TimerColumn> columns;
    const QStringList titles = {QStringLiteral("ON / 키변경"), QStringLiteral("이름"),
                                QStringLiteral("유지"),        QStringLiteral("알림"),
                                QStringLiteral("사운드"),      QStringLiteral("아이콘  ")};
    // Titles and widths are paired by index, so column_widths() must have an entry for every
    // title; with six titles, indexes 0 to 5 are read.
    for (int c = 0; c < titles.size(); ++c)
        columns << TimerColumn{DynamicRowCompact::column_widths()[c], titles[c]};
    root->addWidget(build_timer_header(page, columns, QMargins(6, 0, 6, 6), 6));
    root->addWidget(build_timer_separator(page));
    const TimerListArea area = build_timer_list_area(page);
    scroll = area.scroll;
    rows_layout_ = area.layout;
    root->addWidget(scroll, 1);

    connect(btn_add, &QPushButton::clicked, this, &DynamicTimerTab::add_dynamic_buff);
    connect(cmb_preset, &QComboBox::currentIndexChanged, this, &DynamicTimerTab::on_preset_chosen);
    connect(btn_preset_add, &QPushButton::clicked, this, &DynamicTimerTab::add_preset);
    connect(btn_preset_rename, &QPushButton::clicked, this, &DynamicTimerTab::rename_preset);
    connect(btn_preset_delete, &QPushButton::clicked, this, &DynamicTimerTab::delete_preset);

    // These calls come last because they need cmb_preset and rows_layout_, and return without
    // effect while those are null.
    refresh_dynamic_preset_combo();
    rebuild_dynamic_rows();
}

void DynamicTimerTab::refresh_dynamic_preset_combo() {
    if (!cmb_preset) return;
    // Clearing and refilling moves the current index, and each move would run on_preset_chosen.
    // Without the blocker, inserting the first item could switch the config to that preset.
    const QSignalBlocker block(cmb_preset);
    cmb_preset->clear();
    const ConfigModel& m = config().model();
    int selected = 0;
    for (const HotkeyPreset& p : m.presets) {
        // The count before the insertion is the index this entry is about to get: if the current
        // preset is third, two items are in and selected becomes 2. With no match the first entry
        // stays selected.
        if (p.id == m.current_preset) selected = cmb_preset->count();
        cmb_preset->addItem(preset_label(p), p.id);
    }
    if (cmb_preset->count() > 0) cmb_preset->setCurrentIndex(selected);
}

void DynamicTimerTab::clear_dynamic_runtime_widgets() {
    if (!overlay_) return;
    // The loop walks its own list of keys, so removing cards does not disturb it.
    const QStringList keys = overlay_->cards().dynamic_keys();
    for (const QString& key : keys) overlay_->remove_dynamic_by_key(key);
}

bool DynamicTimerTab::eventFilter(QObject* watched, QEvent* event) {
    // The event is then passed to the base filter, which does not consume it, so the page still
    // handles its own Show.
    if (watched == page_ && event->type() == QEvent::Show) build_waiting_rows();
    return QObject::eventFilter(watched, event);
}

QList<DynamicRowCompact*> DynamicTimerTab::rows() {
    build_waiting_rows();
    QList<DynamicRowCompact*> out;
    if (!rows_layout_) return out;
    // The cast yields null for layout items that hold no row, such as a stretch, and these are
    // skipped.
    for (int i = 0; i < rows_layout_->count(); ++i)
        if (auto* row = qobject_cast<DynamicRowCompact*>(rows_layout_->itemAt(i)->widget())) out << row;
    return out;
}

// The old rows go at once, while the new ones may wait. Three rebuilds with the page hidden
// therefore cost a single build when it shows. Readers of the list should go through rows(), which
// forces the pending build.
void DynamicTimerTab::rebuild_dynamic_rows() {
    if (!rows_layout_) return;
    clear_timer_rows(rows_layout_);
    rows_waiting_ = true;
    // A visible page gets no further Show event to trigger the build, so it is done here.
    if (page_ && page_->isVisible()) build_waiting_rows();
}

void DynamicTimerTab::build_waiting_rows() {
    if (!rows_waiting_ || !rows_layout_) return;
    // Lowered before the rows are created, so a call arriving during the build finds nothing to do
    // and no row is appended twice.
    rows_waiting_ = false;
    // The keys are copied first, so creating rows does not depend on the model's list staying
    // unchanged.
    QStringList keys;
    for (const KeyedHotkeyTimer& t : config().model().hotkey_timers) keys << t.key;
    for (const QString& key : keys)
        append_timer_row(rows_layout_, new DynamicRowCompact(overlay_, key, &dialogs, [this](const QString& k) {
                             // Uses the key passed in by the row rather than the one known at
                             // build time, because a rebind changes a row's key.
                             delete_dynamic_buff(k);
                         }));
}

// Tries 37 candidates in a fixed order, the twelve function keys and then 25 single characters,
// and takes the first that no timer has. With F1 and F3 bound the result is F2.
std::optional<QString> DynamicTimerTab::next_free_key(const std::vector<KeyedHotkeyTimer>& timers) {
    QStringList candidates;
    for (int i = 1; i <= 12; ++i) candidates << QStringLiteral("F%1").arg(i);
    for (const QChar c : QStringLiteral("QWERTASDFGZXCVB1234567890")) candidates << QString(c);
    for (const QString& key : candidates)
        if (std::none_of(timers.begin(), timers.end(), [&key](const KeyedHotkeyTimer& t) { return t.key == key; }))
            return key;
    return std::nullopt;
}

void DynamicTimerTab::add_dynamic_buff() {
    if (!dialogs.pick_entry) return;
    const std::optional<QVariantMap> entry = dialogs.pick_entry(dialog_parent_);
    if (!entry) return;
    // Looked up after the dialog has closed, so that keys bound while it was open count as taken.
    const std::optional<QString> key = next_free_key(config().model().hotkey_timers);
    if (!key) {
        // Every candidate key is bound: a new timer must never take an existing one's place.
        if (dialogs.show_message)
            dialogs.show_message(dialog_parent_, QMessageBox::Information, QStringLiteral("타이머 추가"),
                                 QStringLiteral("추가할 수 있는 빈 키가 없습니다. "
                                                "기존 타이머의 키를 바꾸거나 삭제한 뒤 다시 추가하세요."));
        return;
    }
    const EntryTimer t = timer_from_entry(*entry, 30, QStringLiteral("단축키 타이머"));
    // Fields not set below keep the values a new HotkeyTimer starts with.
    HotkeyTimer timer;
    timer.name = t.name;
    timer.icon = t.icon;
    timer.duration = t.duration;
    timer.alert_sec = t.alert_sec;
    // When the config refuses the timer, the rows and the key mapping stay as they are.
    if (!config().add_hotkey_timer(*key, timer)) return;
    rebuild_dynamic_rows();
    if (overlay_) overlay_->rebuild_input_mapping();
}

// The card goes first, while the key still has its record. The mapping is rebuilt last, so that it
// is derived from a model without the timer.
void DynamicTimerTab::delete_dynamic_buff(const QString& key) {
    if (overlay_) overlay_->remove_dynamic_by_key(key);
    config().remove_hotkey_timer(key);
    rebuild_dynamic_rows();
    if (overlay_) overlay_->rebuild_input_mapping();
}

// Call this after the config has changed preset, because rows, selector and mapping are read from
// the model as it is now. The cards are cleared first because they belong to the timers of the
// preset being left.
void DynamicTimerTab::after_preset_change() {
    clear_dynamic_runtime_widgets();
    rebuild_dynamic_rows();
    refresh_dynamic_preset_combo();
    if (overlay_) overlay_->rebuild_input_mapping();
}

void DynamicTimerTab::on_preset_chosen(int index) {
    // Qt reports index -1 when a combo box loses its selection.
    if (!cmb_preset || index < 0 || index >= cmb_preset->count()) return;
    const QString id = cmb_preset->itemData(index).toString();
    // Picking the active preset again must stop here, or after_preset_change would remove its
    // running cards for nothing.
    if (id.isEmpty() || id == config().model().current_preset) return;
    // Keeps the working copy in the current preset first, so no edit is lost.
    if (!config().switch_preset(id)) {
        // The selector already shows the refused choice; refilling it puts the active preset back.
        refresh_dynamic_preset_combo();
        return;
    }
    after_preset_change();
}

void DynamicTimerTab::add_preset() {
    if (!dialogs.ask_text) return;
    const std::optional<QString> text =
        dialogs.ask_text(dialog_parent_, QStringLiteral("프리셋 추가"), QStringLiteral("프리셋 이름"),
                         config().new_preset_name());
    // Without an answer nothing is added. An empty answer does go on to the config.
    if (!text) return;
    config().add_preset(*text);  // blanks take the name offered
    after_preset_change();
}

void DynamicTimerTab::rename_preset() {
    const HotkeyPreset* preset = current_preset();
    if (!preset || !dialogs.ask_text) return;
    const std::optional<QString> text = dialogs.ask_text(
        dialog_parent_, QStringLiteral("프리셋 이름변경"), QStringLiteral("프리셋 이름"), preset_label(*preset));
    // A name of blanks alone leaves the old one. The check trims a copy, so the text is passed on
    // as typed.
    if (!text || text->trimmed().isEmpty()) return;
    // Looked up again: the dialog ran its own event loop.
    config().rename_preset(config().model().current_preset, *text);
    refresh_dynamic_preset_combo();
}

void DynamicTimerTab::delete_preset() {
    // At least one preset has to remain, so the last one is refused before any question is asked.
    if (config().model().presets.size() <= 1) {
        if (dialogs.show_message)
            dialogs.show_message(dialog_parent_, QMessageBox::Information, QStringLiteral("프리셋 삭제"),
                                 QStringLiteral("프리셋은 최소 1개는 있어야 합니다."));
        return;
    }
    const HotkeyPreset* preset = current_preset();
    if (!preset) return;
    // The id and the question text are copied out before the dialog opens, so the preset named in
    // the question is the one deleted even if the model changes meanwhile.
    const QString id = preset->id;
    const QString question = QStringLiteral("'") + preset_label(*preset) + QStringLiteral("' 프리셋을 삭제할까요?");
    if (!dialogs.ask_yes_no || !dialogs.ask_yes_no(dialog_parent_, QStringLiteral("프리셋 삭제"), question))
        return;
    // The first remaining preset becomes current with exactly its own timers.
    if (!config().delete_preset(id)) return;
    after_preset_change();
}

}  // namespace velmora
