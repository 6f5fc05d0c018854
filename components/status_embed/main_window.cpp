#include "main_window.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLocale>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "base/constants.h"
#include "digit_templates.h"
#include "platform/desktop.h"
#include "status_tracker.h"
#include "status_view_window.h"

namespace velmora::status_embed {

MainWindow::MainWindow(const StatusHostContext& context)
    : context_(context),
      settings_(StatusSettings::load(context.data_dir)),
      view_(std::make_unique<StatusViewWindow>(context.desktop)) {
    setWindowTitle(QStringLiteral("상태창"));
    auto* central = new QWidget(this);
    auto* root = new QVBoxLayout(central);
    root->setContentsMargins(16, 16, 16, 16);
    root->setSpacing(10);

    auto* title = new QLabel(QStringLiteral("상태창 추적"), central);
    title->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold;"));
    root->addWidget(title);

    chk_show_view_ = new QCheckBox(QStringLiteral("상태 뷰 창 표시"), central);
    chk_show_view_->setObjectName(QStringLiteral("chk_show_view"));
    chk_show_view_->setChecked(settings_.show_view);
    root->addWidget(chk_show_view_);

    auto* form = new QFormLayout();
    key_edit_ = new QLineEdit(settings_.track_toggle_key, central);
    key_edit_->setObjectName(QStringLiteral("track_toggle_key"));
    key_edit_->setPlaceholderText(QStringLiteral("CapsLock"));
    form->addRow(QStringLiteral("추적 고정 키"), key_edit_);
    root->addLayout(form);

    state_label_ = new QLabel(central);
    state_label_->setObjectName(QStringLiteral("state_label"));
    readout_label_ = new QLabel(central);
    readout_label_->setObjectName(QStringLiteral("readout_label"));
    readout_label_->setStyleSheet(QStringLiteral("font-family: 'Malgun Gothic'; font-weight: bold;"));
    templates_label_ = new QLabel(central);
    templates_label_->setObjectName(QStringLiteral("templates_label"));
    templates_label_->setWordWrap(true);
    templates_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* note = new QLabel(
        QStringLiteral("게임 창이 앞에 있을 때 추적 고정 키를 누르면 그 창을 고정하고, "
                       "다시 누르면 고정을 풉니다. 채팅모드는 게임에서 Enter를 누를 때마다 "
                       "켜지고 꺼집니다. 게임의 숫자 모양이 다르면 데이터 폴더의 templates와 "
                       "templates_wt 아래 2k, 4k 폴더에 0.png~9.png(무게는 slash.png도)를 "
                       "넣으면 그 이미지를 먼저 씁니다."),
        central);
    note->setWordWrap(true);
    root->addWidget(state_label_);
    root->addWidget(readout_label_);
    root->addWidget(templates_label_);
    root->addWidget(note);
    root->addStretch(1);
    setCentralWidget(central);

    connect(chk_show_view_, &QCheckBox::toggled, this, [this](bool on) {
        settings_.show_view = on;
        settings_.save(context_.data_dir);
        _view_visible_by_fg = true;
        apply_view_visibility();
    });
    connect(key_edit_, &QLineEdit::editingFinished, this, [this] { save_cfg_from_ui(); });
    tracker_ = new StatusTracker(
        context_.desktop, [this] { return _tracking_enabled_by_view_state.value_or(true); }, this);
    tracker_->set_own_window_over(context_.own_window_over);
    connect(tracker_, &StatusTracker::readout_changed, this, [this] { refresh_texts(); });
    connect(tracker_, &StatusTracker::fixed_target_released, this, [this] { refresh_texts(); });
    tracker_->start();
    refresh_texts();
}

MainWindow::~MainWindow() = default;

StatusView* MainWindow::view() { return view_.get(); }

void MainWindow::set_external_owner_hwnd(quint64 hwnd) {
    owner_hwnd_ = hwnd;
    if (view_->isVisible() && context_.desktop && hwnd)
        context_.desktop->set_owner(platform::WindowId(view_->winId()), hwnd);
}

void MainWindow::set_global_paused(bool paused) {
    paused_ = paused;
    refresh_texts();
}

void MainWindow::set_chat_mode_enabled(bool enabled) {
    chat_mode_enabled_ = enabled;
    if (!enabled) chat_active_ = false;
    refresh_texts();
}

void MainWindow::notify_chat_enter_pressed() {
    if (!chat_mode_enabled_) return;
    chat_active_ = !chat_active_;
    refresh_texts();
}

void MainWindow::toggle_fixed_target_from_foreground() {
    if (tracker_->fixed_target()) {
        tracker_->set_fixed_target(0);
    } else if (context_.desktop) {
        const quint64 front = context_.desktop->foreground_window();
        if (tracker_->is_game_window(front)) tracker_->set_fixed_target(front);
    }
    refresh_texts();
}

QVariantMap MainWindow::get_live_snapshot() {
    const StatusReadout& r = tracker_->readout();
    QVariantMap s;
    s["hwnd"] = tracker_->tracked_window();
    s["paused"] = paused_;
    s["chat_mode"] = chat_mode_enabled_ && chat_active_;
    s["chat_mode_enabled"] = chat_mode_enabled_;
    s["tracking_enabled"] = _tracking_enabled_by_view_state.value_or(true);
    s["identity_ready"] = r.identity_ready();
    s["name_sig"] = r.name_sig;
    s["job_sig"] = r.job_sig;
    s["live_preset_slot"] = 0;
    s["fixed"] = tracker_->fixed_target() != 0;
    s["hp"] = r.hp;
    s["sp"] = r.sp;
    s["ap"] = r.ap;
    s["lv"] = r.lv();
    s["base_lv"] = r.base_lv;
    s["job_lv"] = r.job_lv;
    s["wt"] = r.wt;
    s["zeny"] = r.zeny;
    s["status_window_found"] = r.found;
    s["ui_scale"] = r.found ? (r.scale == 1 ? QStringLiteral("2k") : QStringLiteral("4k")) : QString();
    return s;
}

void MainWindow::save_cfg_from_ui() {
    settings_.track_toggle_key = key_edit_->text().trimmed();
    if (settings_.track_toggle_key.isEmpty())
        settings_.track_toggle_key = QStringLiteral("CapsLock");
    key_edit_->setText(settings_.track_toggle_key);
    settings_.show_view = chk_show_view_->isChecked();
    settings_.save(context_.data_dir);
}

void MainWindow::hide_view_for_minimize() {
    suspend_view_restore_ = true;
    view_->hide();
}

void MainWindow::apply_view_visibility() {
    if (suspend_view_restore_) return;
    const bool show = chk_show_view_->isChecked() && _view_visible_by_fg.value_or(true);
    if (show)
        view_->show_view(owner_hwnd_);
    else
        view_->hide();
}

namespace {
QStringList digit_names(bool with_slash) {
    QStringList names;
    for (int d = 0; d <= 9; ++d) names << QString::number(d);
    if (with_slash) names << QStringLiteral("slash");
    return names;
}

QString report_lines(const QString& kind, const QList<TemplateSetReport>& sets) {
    QStringList lines;
    for (const TemplateSetReport& r : sets) {
        QString line = QStringLiteral("· %1 %2: %3개 — %4 %5")
                           .arg(kind, r.resolution)
                           .arg(r.loaded)
                           .arg(r.from_data ? QStringLiteral("데이터 폴더") : QStringLiteral("기본"),
                                QDir::toNativeSeparators(r.folder));
        if (!r.failed.isEmpty())
            line += QStringLiteral("\n   데이터 폴더 이미지 읽기 실패(%1): 기본 이미지를 씁니다")
                        .arg(r.failed.join(QStringLiteral(", ")));
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}
}  // namespace

DigitTemplates MainWindow::load_templates(const QString& folder) {
    const TemplateLoad load = load_digit_templates(
        folder, QDir(context_.data_dir).filePath(QFileInfo(folder).fileName()), digit_names(false));
    template_reports_ = load.sets;
    return load.templates;
}

DigitTemplates MainWindow::load_wt_templates(const QString& folder) {
    const TemplateLoad load = load_digit_templates(
        folder, QDir(context_.data_dir).filePath(QFileInfo(folder).fileName()), digit_names(true));
    wt_template_reports_ = load.sets;
    return load.templates;
}

void MainWindow::set_templates(const DigitTemplates& templates, const DigitTemplates& wt_templates,
                               const DigitTemplates& wt_digit_templates) {
    templates_ = templates;
    wt_templates_ = wt_templates;
    wt_digit_templates_ = wt_digit_templates;
    rejected_templates_ = tracker_->set_templates(templates_, wt_templates_);
    report_templates();
}

void MainWindow::report_templates() {
    QString text = QStringLiteral("숫자 이미지: %1개 · 무게 이미지: %2개")
                       .arg(templates_.size())
                       .arg(wt_templates_.size());
    if (!template_reports_.isEmpty()) text += "\n" + report_lines(QStringLiteral("숫자"), template_reports_);
    if (!wt_template_reports_.isEmpty())
        text += "\n" + report_lines(QStringLiteral("무게"), wt_template_reports_);
    if (!rejected_templates_.isEmpty())
        text += QStringLiteral("\n쓸 수 없는 이미지: ") + rejected_templates_.join(QStringLiteral(", "));
    templates_label_->setText(text);
}

QString MainWindow::readout_text() const {
    const StatusReadout& r = tracker_->readout();
    if (!r.found) return QStringLiteral("상태창을 찾지 못했습니다");
    bool ok = false;
    const qlonglong zeny = r.zeny.toLongLong(&ok);
    const QString zeny_text = ok ? QLocale(QLocale::Korean).toString(zeny) : r.zeny;
    QString text = QStringLiteral("HP %1  SP %2").arg(r.hp, r.sp);
    if (r.ap != QLatin1String("-")) text += QStringLiteral("  AP %1").arg(r.ap);
    text += QStringLiteral("\nLv %1  무게 %2  제니 %3").arg(r.lv(), r.wt, zeny_text);
    return text;
}

void MainWindow::refresh_texts() {
    const quint64 target = tracker_ ? tracker_->fixed_target() : 0;
    const QString tracking = target ? QStringLiteral("고정됨 (0x%1)").arg(target, 0, 16)
                                    : QStringLiteral("앞에 있는 게임 창");
    const QString chat = !chat_mode_enabled_ ? QStringLiteral("사용 안 함")
                         : chat_active_      ? QStringLiteral("켜짐")
                                             : QStringLiteral("꺼짐");
    const QString text =
        QStringLiteral("추적 대상: %1\n채팅모드: %2%3")
            .arg(tracking, chat, paused_ ? QStringLiteral("\n일시정지 중") : QString());
    state_label_->setText(text);
    const QString readout = tracker_ ? readout_text() : QString();
    readout_label_->setText(readout);
    view_->set_state_text(readout.isEmpty() ? text : readout + QStringLiteral("\n") + text);
}

}  // namespace velmora::status_embed
