/*
 * Builds the input widgets of one timer row and turns what the user does in them into
 * configuration edits. build_cells creates the widgets, fills them and connects the handlers, so
 * it must run before any handler or refresh touches them. A handler passes the new value to a
 * configuration edit through _timer_ref() and calls _after_edit when that edit reports a change.
 * Dialogs and menus run their own event loop in the middle of a handler, so a timer read before
 * one may be out of date after it.
 */
#include "settings/timer_row_base.h"

#include "base/app_paths.h"
#include "widgets/menu_style.h"
#include "audio/tts_voices.h"
#include "config/path_helpers.h"
#include "overlay/overlay.h"
#include "widgets/minute_second_popup_filter.h"
#include "widgets/time_text.h"
#include "settings/timer_page_parts.h"
#include "settings/timer_tab_dialogs.h"

#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace velmora {

// Only stores its arguments. build_cells reads the timer through pure virtual methods, which
// cannot be called while this base class is being constructed, so the subclass calls it later,
// from its own constructor at the earliest.
TimerRowBase::TimerRowBase(Overlay* overlay, const TimerTabDialogs* dialogs, RowDefaults defaults,
                           std::function<void(const QString&)> on_delete)
    : overlay_(overlay), dialogs_(dialogs), defaults_(std::move(defaults)),
      on_delete_(std::move(on_delete)) {}

TimerRowBase::~TimerRowBase() = default;

// `widths` needs at least six entries, one for each cell, because columns 0 to 5 are indexed
// directly.
void TimerRowBase::build_cells(QWidget* first_cell, const QList<int>& widths,
                               const QMargins& margins, int hspacing, int vspacing, int edit_width,
                               bool name_on_every_keystroke, QWidget* height_reference) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(margins);
    grid->setHorizontalSpacing(hspacing);
    grid->setVerticalSpacing(vspacing);
    for (int c = 0; c < widths.size(); ++c) grid->setColumnMinimumWidth(c, widths[c]);
    // The empty column after the last cell takes the spare width, so the cells stay packed to the
    // left at their own widths.
    grid->setColumnStretch(widths.size(), 1);

    auto make_edit = [&](int column, bool time) {
        auto* e = new QLineEdit(this);
        e->setAlignment(Qt::AlignCenter);
        if (time) e->setPlaceholderText(QStringLiteral("m:ss"));
        // With edit_width 60 and a column width of 80, a time field is 60 wide and the name field
        // 80; with edit_width 0 both take their column's width.
        e->setFixedWidth(time && edit_width > 0 ? edit_width : widths[column]);
        return e;
    };
    edit_name = make_edit(1, false);
    edit_duration = make_edit(2, true);
    edit_alert = make_edit(3, true);

    auto* sound_cell = new QWidget(this);
    auto* sound_lay = new QHBoxLayout(sound_cell);
    sound_lay->setContentsMargins(0, 0, 0, 0);
    sound_lay->setSpacing(4);
    btn_sound = new QPushButton(sound_cell);
    btn_sound->setFixedWidth(134);
    btn_repeat = new QPushButton(sound_cell);
    btn_repeat->setFixedWidth(42);
    sound_lay->addWidget(btn_sound);
    sound_lay->addWidget(btn_repeat);
    btn_icon = new QPushButton(QStringLiteral("아이콘"), this);
    btn_icon->setFixedWidth(widths[5]);

    // Uses the size hint because no layout has run yet and the actual height is not known. The
    // line edits get this height so that they line up with the buttons.
    const int h = (height_reference ? height_reference : btn_repeat)->sizeHint().height();
    for (QLineEdit* e : {edit_name, edit_duration, edit_alert}) e->setFixedHeight(h);

    QWidget* cells[] = {first_cell, edit_name, edit_duration, edit_alert, sound_cell, btn_icon};
    for (int c = 0; c < 6; ++c) grid->addWidget(centered_cell(this, cells[c], widths[c]), 0, c);

    fill_from_record();

    // textEdited fires for the user's typing and not for setText, so filling the field from the
    // model does not write back to the configuration.
    if (name_on_every_keystroke)
        connect(edit_name, &QLineEdit::textEdited, this, &TimerRowBase::on_name_committed);
    else
        connect(edit_name, &QLineEdit::editingFinished, this, &TimerRowBase::on_name_committed);
    connect(edit_duration, &QLineEdit::editingFinished, this, &TimerRowBase::on_duration_committed);
    connect(edit_alert, &QLineEdit::editingFinished, this, &TimerRowBase::on_alert_committed);
    // The popup reports to the same handler as editingFinished, so picked and typed times share
    // the parsing and the check for a real change.
    edit_duration->installEventFilter(new _MinuteSecondPopupFilter(
        edit_duration, [this] { on_duration_committed(); }, QStringLiteral("유지 시간")));
    edit_alert->installEventFilter(new _MinuteSecondPopupFilter(
        edit_alert, [this] { on_alert_committed(); }, QStringLiteral("알림 시간")));
    connect(btn_sound, &QPushButton::clicked, this, &TimerRowBase::on_sound_clicked);
    connect(btn_repeat, &QPushButton::clicked, this, &TimerRowBase::on_repeat_clicked);
    // exec blocks until the menu closes, and the chosen action runs inside it. The menu is a child
    // of the row, so without deleteLater one more would pile up at each click.
    connect(btn_icon, &QPushButton::clicked, this, [this] {
        QMenu* menu = build_icon_menu();
        menu->exec(btn_icon->mapToGlobal(btn_icon->rect().bottomLeft()));
        menu->deleteLater();
    });

    // Must come last: findChildren sees only widgets that exist by now. It searches all levels, so
    // the delete menu also replaces the line edits' built-in one.
    install_context_menu(this);
    for (QWidget* w : findChildren<QWidget*>()) install_context_menu(w);
}

// A missing timer shows the row's defaults instead of empty fields. This writes only to the
// widgets, not to the configuration.
void TimerRowBase::fill_from_record() {
    const std::optional<TimerFields> t = _timer();
    edit_name->setText(t ? t->name : defaults_.missing_name);
    edit_duration->setText(fmt_ms(t ? t->duration : defaults_.duration));
    edit_alert->setText(fmt_ms(t ? t->alert_sec : defaults_.alert_sec));
    refresh_sound_buttons();
}

// The text goes to rename_timer as typed, and _after_edit runs only if that call returns true.
void TimerRowBase::on_name_committed() {
    if (!_timer()) return;
    if (config().rename_timer(_timer_ref(), edit_name->text())) _after_edit(Field::Name);
}

// Shared by both time fields; `field` picks the stored value to compare and restore as well as the
// edit operation. Text that parse_ms rejects is replaced by the stored time, and nothing is saved.
void TimerRowBase::commit_time(QLineEdit* edit, Field field) {
    const std::optional<TimerFields> t = _timer();
    if (!t) return;
    const std::optional<int> seconds = parse_ms(edit->text());
    if (!seconds) {
        edit->setText(fmt_ms(field == Field::Duration ? t->duration : t->alert_sec));
        return;
    }
    // OK on an untouched popup, or Enter followed by leaving the field, commits
    // the same value again: that changes nothing, and a live card must not
    // start over for it.
    const bool changed = field == Field::Duration ? config().set_duration(_timer_ref(), *seconds)
                                                  : config().set_alert_sec(_timer_ref(), *seconds);
    if (changed) _after_edit(field);
}

void TimerRowBase::on_duration_committed() { commit_time(edit_duration, Field::Duration); }

void TimerRowBase::on_alert_committed() { commit_time(edit_alert, Field::Alert); }

// A speech sound shows "1회" with the button disabled even if the stored repeat flag is true. The
// tooltip carries the raw sound value behind the display name.
void TimerRowBase::refresh_sound_buttons() {
    const std::optional<TimerFields> t = _timer();
    const QString sound = t ? t->sound : QString();
    btn_sound->setText(sound_display_name(sound, 1 << 20));
    btn_sound->setToolTip(sound);
    const bool speech = is_tts_sound(sound);
    btn_repeat->setText(t && t->repeat && !speech ? QStringLiteral("반복") : QStringLiteral("1회"));
    btn_repeat->setEnabled(!speech);
}

void TimerRowBase::on_sound_clicked() {
    const std::optional<TimerFields> t = _timer();
    if (!t || !dialogs_ || !dialogs_->pick_sound) return;
    // A stored volume of 35 opens the dialog at 35; 0 or less opens it at 100.
    const int vol = t->vol > 0 ? t->vol : 100;
    const auto choice = dialogs_->pick_sound(window(), _sound_dialog_title(), t->sound, vol);
    // The dialog runs its own event loop: the timer may have gone meanwhile,
    // and then the edit finds nothing.
    if (!choice) return;
    const bool changed =
        config().set_timer_sound(_timer_ref(), choice->sound, choice->vol, is_tts_sound(choice->sound));
    // Runs even when nothing changed, so the buttons match the model before the subclass reacts to
    // the edit.
    refresh_sound_buttons();
    if (changed) _after_edit(Field::Sound);
}

// Flips the stored flag, except for speech, where the result is false: a normal sound with repeat
// off turns on, while a speech sound with repeat on turns off.
void TimerRowBase::on_repeat_clicked() {
    const std::optional<TimerFields> t = _timer();
    if (!t) return;
    // A speech sound never repeats: the button puts a hand-set repeat right.
    const bool on = !is_tts_sound(t->sound) && !t->repeat;
    const bool changed = config().set_timer_repeat(_timer_ref(), on);
    refresh_sound_buttons();
    if (changed) _after_edit(Field::Repeat);
}

// An empty path means the dialog was cancelled and keeps the current icon; removing it is left to
// on_icon_clear. The timer is looked up again after the dialog through _timer_ref().
void TimerRowBase::on_icon_find() {
    if (!_timer() || !dialogs_ || !dialogs_->pick_icon_file) return;
    const QString chosen = dialogs_->pick_icon_file(window(), _icon_dialog_title(), paths().ICON_DIR);
    if (chosen.isEmpty()) return;
    if (config().set_timer_icon(_timer_ref(), store_path_relative_if_under(paths().ICON_DIR, chosen)))
        _after_edit(Field::Icon);
}

// An empty path stands for no icon. There is no lookup first; the result of the edit alone decides
// whether _after_edit runs.
void TimerRowBase::on_icon_clear() {
    if (config().set_timer_icon(_timer_ref(), QString())) _after_edit(Field::Icon);
}

// Each call makes a new menu owned by the row. The caller shows it and deletes it afterwards, or
// it lives as long as the row.
QMenu* TimerRowBase::build_icon_menu() {
    auto* menu = new QMenu(this);
    menu->setStyleSheet(MENU_STYLE);
    connect(menu->addAction(QStringLiteral("찾기")), &QAction::triggered, this,
            &TimerRowBase::on_icon_find);
    connect(menu->addAction(QStringLiteral("지우기")), &QAction::triggered, this,
            &TimerRowBase::on_icon_clear);
    return menu;
}

// The label takes the stored name, so a rename still being typed does not show; the field's text
// is used only when the timer is gone. A name of blanks trims to nothing and gives the plain "버프
// 삭제".
QMenu* TimerRowBase::build_context_menu() {
    auto* menu = new QMenu(this);
    menu->setStyleSheet(MENU_STYLE);
    const std::optional<TimerFields> t = _timer();
    const QString name = (t ? t->name : edit_name->text()).trimmed();
    const QString text = name.isEmpty() ? QStringLiteral("버프 삭제")
                                        : QStringLiteral("버프 삭제: ") + name;
    // The key is read when the action fires, not when the menu is built, so it is the key valid at
    // that moment.
    connect(menu->addAction(text), &QAction::triggered, this, [this] {
        // The callback rebuilds the rows, which deletes this row later, not now.
        if (on_delete_) on_delete_(_delete_key());
    });
    return menu;
}

// The custom policy makes the widget emit a signal instead of showing its own menu. The signal's
// point is relative to that widget, so the global cursor position is used and one handler fits
// them all.
void TimerRowBase::install_context_menu(QWidget* w) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this, [this](const QPoint&) {
        QMenu* menu = build_context_menu();
        menu->exec(QCursor::pos());
        // The delete callback has already run inside exec by now, so the row and the menu must
        // both still exist here; deleting the row at once in the callback would break this line.
        menu->deleteLater();
    });
}

}  // namespace velmora
