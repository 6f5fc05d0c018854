#include "settings/timer_row_base.h"

#include "base/app_paths.h"
#include "widgets/menu_style.h"
#include "audio/tts_voices.h"
#include "config/config.h"
#include "config/config_access.h"
#include "config/path_helpers.h"
#include "config/record_fields.h"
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

TimerRowBase::TimerRowBase(Overlay* overlay, const TimerTabDialogs* dialogs, RowDefaults defaults,
                           std::function<void(const QString&)> on_delete)
    : overlay_(overlay), dialogs_(dialogs), defaults_(std::move(defaults)),
      on_delete_(std::move(on_delete)) {}

TimerRowBase::~TimerRowBase() = default;

void TimerRowBase::build_cells(QWidget* first_cell, const QList<int>& widths,
                               const QMargins& margins, int hspacing, int vspacing, int edit_width,
                               bool name_on_every_keystroke, QWidget* height_reference) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(margins);
    grid->setHorizontalSpacing(hspacing);
    grid->setVerticalSpacing(vspacing);
    for (int c = 0; c < widths.size(); ++c) grid->setColumnMinimumWidth(c, widths[c]);
    grid->setColumnStretch(widths.size(), 1);

    auto make_edit = [&](int column, bool time) {
        auto* e = new QLineEdit(this);
        e->setAlignment(Qt::AlignCenter);
        if (time) e->setPlaceholderText(QStringLiteral("m:ss"));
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

    const int h = (height_reference ? height_reference : btn_repeat)->sizeHint().height();
    for (QLineEdit* e : {edit_name, edit_duration, edit_alert}) e->setFixedHeight(h);

    QWidget* cells[] = {first_cell, edit_name, edit_duration, edit_alert, sound_cell, btn_icon};
    for (int c = 0; c < 6; ++c) grid->addWidget(centered_cell(this, cells[c], widths[c]), 0, c);

    fill_from_record();

    if (name_on_every_keystroke)
        connect(edit_name, &QLineEdit::textEdited, this, &TimerRowBase::_on_name_committed);
    else
        connect(edit_name, &QLineEdit::editingFinished, this, &TimerRowBase::_on_name_committed);
    connect(edit_duration, &QLineEdit::editingFinished, this, &TimerRowBase::_on_duration_committed);
    connect(edit_alert, &QLineEdit::editingFinished, this, &TimerRowBase::_on_alert_committed);
    edit_duration->installEventFilter(new _MinuteSecondPopupFilter(
        edit_duration, [this] { _on_duration_committed(); }, QStringLiteral("유지 시간")));
    edit_alert->installEventFilter(new _MinuteSecondPopupFilter(
        edit_alert, [this] { _on_alert_committed(); }, QStringLiteral("알림 시간")));
    connect(btn_sound, &QPushButton::clicked, this, &TimerRowBase::_on_sound_clicked);
    connect(btn_repeat, &QPushButton::clicked, this, &TimerRowBase::_on_repeat_clicked);
    connect(btn_icon, &QPushButton::clicked, this, [this] {
        QMenu* menu = _build_icon_menu();
        menu->exec(btn_icon->mapToGlobal(btn_icon->rect().bottomLeft()));
        menu->deleteLater();
    });

    install_context_menu(this);
    for (QWidget* w : findChildren<QWidget*>()) install_context_menu(w);
}

void TimerRowBase::fill_from_record() {
    const Json* rec = _record();
    if (!rec) {
        edit_name->setText(defaults_.missing_name);
        edit_duration->setText(fmt_ms(defaults_.duration));
        edit_alert->setText(fmt_ms(defaults_.alert_sec));
    } else {
        const Json empty = Json::object();
        const Json& r = rec->is_object() ? *rec : empty;
        const bool name_is_text = r.contains("name") && r["name"].is_string();
        edit_name->setText(name_is_text ? record_text(r, "name", {}) : defaults_.name);
        edit_duration->setText(fmt_ms(record_int(r, "duration", defaults_.duration)));
        edit_alert->setText(fmt_ms(record_int(r, "alert_sec", defaults_.alert_sec)));
    }
    _refresh_sound_buttons();
}

bool TimerRowBase::repair_record(Json* rec, const RowDefaults& defaults) {
    if (!rec) return false;
    bool changed = false;
    if (!rec->is_object()) {
        *rec = Json::object();
        changed = true;
    }
    Json& r = *rec;
    if (!r.contains("name") || !r["name"].is_string()) {
        r["name"] = defaults.name.toStdString();
        changed = true;
    }
    // Numbers written as text are read as the cards read them, and kept.
    changed = repair_record_number(r, "duration", defaults.duration) || changed;
    changed = repair_record_number(r, "alert_sec", defaults.alert_sec) || changed;
    for (const char* key : {"sound", "icon"}) {
        if (r.contains(key) && !r[key].is_string()) {
            r[key] = "";
            changed = true;
        }
    }
    return changed;
}

void TimerRowBase::_save() { save_cfg_logged(CFG); }

void TimerRowBase::_on_name_committed() {
    if (!_record()) return;
    if (config().rename_timer(_timer_ref(), edit_name->text())) _after_edit(Field::Name);
}

void TimerRowBase::commit_time(QLineEdit* edit, const char* key, int default_value, Field field) {
    const Json* rec = _record();
    if (!rec) return;
    const std::optional<int> seconds = parse_ms(edit->text());
    if (!seconds) {
        edit->setText(fmt_ms(record_int(*rec, key, default_value)));
        return;
    }
    // OK on an untouched popup, or Enter followed by leaving the field, commits
    // the same value again: that changes nothing, and a live card must not
    // start over for it.
    const bool changed = field == Field::Duration ? config().set_duration(_timer_ref(), *seconds)
                                                  : config().set_alert_sec(_timer_ref(), *seconds);
    if (changed) _after_edit(field);
}

void TimerRowBase::_on_duration_committed() {
    commit_time(edit_duration, "duration", defaults_.duration, Field::Duration);
}

void TimerRowBase::_on_alert_committed() {
    commit_time(edit_alert, "alert_sec", defaults_.alert_sec, Field::Alert);
}

void TimerRowBase::_refresh_sound_buttons() {
    const Json* rec = _record();
    const bool ok = rec && rec->is_object();
    // A hand-edited sound that is not text counts as silence.
    const QString sound =
        ok && rec->contains("sound") && (*rec)["sound"].is_string() ? record_text(*rec, "sound", {}) : QString();
    btn_sound->setText(_sound_display_name(sound, 1 << 20));
    btn_sound->setToolTip(sound);
    const bool speech = _is_tts_sound(sound);
    const bool repeat = ok && record_flag(*rec, "repeat", false);
    btn_repeat->setText(repeat && !speech ? QStringLiteral("반복") : QStringLiteral("1회"));
    btn_repeat->setEnabled(!speech);
}

void TimerRowBase::_on_sound_clicked() {
    Json* rec = _record();
    if (!rec || !dialogs_ || !dialogs_->pick_sound) return;
    const bool ok = rec->is_object();
    int vol = ok ? record_int(*rec, "vol", 100) : 100;
    if (vol <= 0) vol = 100;
    const auto choice = dialogs_->pick_sound(window(), _sound_dialog_title(),
                                             ok ? record_text(*rec, "sound", {}) : QString(), vol);
    // The dialog runs its own event loop: the record may have gone meanwhile.
    rec = _record();
    if (!choice || !rec) return;
    if (!rec->is_object()) *rec = Json::object();
    (*rec)["sound"] = choice->sound.toStdString();
    (*rec)["vol"] = choice->vol;
    if (_is_tts_sound(choice->sound)) (*rec)["repeat"] = false;
    _save();
    _refresh_sound_buttons();
    _after_edit(Field::Sound);
}

void TimerRowBase::_on_repeat_clicked() {
    Json* rec = _record();
    if (!rec) return;
    if (!rec->is_object()) *rec = Json::object();
    if (_is_tts_sound(record_text(*rec, "sound", {}))) {
        (*rec)["repeat"] = false;
    } else {
        (*rec)["repeat"] = !record_flag(*rec, "repeat", false);
    }
    _save();
    _refresh_sound_buttons();
    _after_edit(Field::Repeat);
}

void TimerRowBase::_on_icon_find() {
    if (!_record() || !dialogs_ || !dialogs_->pick_icon_file) return;
    const QString chosen = dialogs_->pick_icon_file(window(), _icon_dialog_title(), paths().ICON_DIR);
    Json* rec = _record();
    if (chosen.isEmpty() || !rec) return;
    if (!rec->is_object()) *rec = Json::object();
    (*rec)["icon"] = _store_path_relative_if_under(paths().ICON_DIR, chosen).toStdString();
    _save();
    _after_edit(Field::Icon);
}

void TimerRowBase::_on_icon_clear() {
    Json* rec = _record();
    if (!rec) return;
    if (!rec->is_object()) *rec = Json::object();
    (*rec)["icon"] = "";
    _save();
    _after_edit(Field::Icon);
}

QMenu* TimerRowBase::_build_icon_menu() {
    auto* menu = new QMenu(this);
    menu->setStyleSheet(MENU_STYLE);
    connect(menu->addAction(QStringLiteral("찾기")), &QAction::triggered, this,
            &TimerRowBase::_on_icon_find);
    connect(menu->addAction(QStringLiteral("지우기")), &QAction::triggered, this,
            &TimerRowBase::_on_icon_clear);
    return menu;
}

QMenu* TimerRowBase::_build_context_menu() {
    auto* menu = new QMenu(this);
    menu->setStyleSheet(MENU_STYLE);
    const Json* rec = _record();
    QString name = rec && rec->is_object() ? record_text(*rec, "name", {}) : edit_name->text();
    name = name.trimmed();
    const QString text = name.isEmpty() ? QStringLiteral("버프 삭제")
                                        : QStringLiteral("버프 삭제: ") + name;
    connect(menu->addAction(text), &QAction::triggered, this, [this] {
        // The callback rebuilds the rows, which deletes this row later, not now.
        if (on_delete_) on_delete_(_delete_key());
    });
    return menu;
}

void TimerRowBase::install_context_menu(QWidget* w) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this, [this](const QPoint&) {
        QMenu* menu = _build_context_menu();
        menu->exec(QCursor::pos());
        menu->deleteLater();
    });
}

}  // namespace velmora
