#include "main_window.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/constants.h"
#include "digit_templates.h"
#include "platform/desktop.h"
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
    templates_label_ = new QLabel(central);
    auto* note = new QLabel(
        QStringLiteral("게임 창이 앞에 있을 때 추적 고정 키를 누르면 그 창을 고정하고, "
                       "다시 누르면 고정을 풉니다. 채팅모드는 게임에서 Enter를 누를 때마다 "
                       "켜지고 꺼집니다."),
        central);
    note->setWordWrap(true);
    root->addWidget(state_label_);
    root->addWidget(templates_label_);
    root->addWidget(note);
    root->addStretch(1);
    setCentralWidget(central);

    connect(chk_show_view_, &QCheckBox::toggled, this, [this](bool on) {
        settings_.show_view = on;
        settings_.save(context_.data_dir);
        _view_visible_by_fg = true;
        _apply_view_visibility();
    });
    connect(key_edit_, &QLineEdit::editingFinished, this, [this] { _save_cfg_from_ui(); });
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

bool MainWindow::is_game_window(quint64 window) const {
    if (!window || !context_.desktop) return false;
    const QString image =
        context_.desktop->process_image_name(context_.desktop->process_id(window));
    return GAME_PROCESS_NAMES.contains(image.toLower());
}

void MainWindow::toggle_fixed_target_from_foreground() {
    if (fixed_target_) {
        fixed_target_ = 0;
    } else if (context_.desktop) {
        const quint64 front = context_.desktop->foreground_window();
        if (is_game_window(front)) fixed_target_ = front;
    }
    refresh_texts();
}

quint64 MainWindow::tracked_window() const {
    if (fixed_target_) return fixed_target_;
    const quint64 front = context_.desktop ? context_.desktop->foreground_window() : 0;
    return is_game_window(front) ? front : 0;
}

QVariantMap MainWindow::get_live_snapshot() {
    QVariantMap s;
    s["hwnd"] = tracked_window();
    s["paused"] = paused_;
    s["chat_mode"] = chat_mode_enabled_ && chat_active_;
    s["chat_mode_enabled"] = chat_mode_enabled_;
    s["tracking_enabled"] = _tracking_enabled_by_view_state.value_or(true);
    s["identity_ready"] = false;  // this build reads no screen pixels
    s["live_preset_slot"] = 0;
    s["fixed"] = fixed_target_ != 0;
    for (const char* k : {"hp", "sp", "ap", "lv", "wt", "zeny"}) s[k] = QStringLiteral("-");
    return s;
}

void MainWindow::_save_cfg_from_ui() {
    settings_.track_toggle_key = key_edit_->text().trimmed();
    if (settings_.track_toggle_key.isEmpty())
        settings_.track_toggle_key = QStringLiteral("CapsLock");
    key_edit_->setText(settings_.track_toggle_key);
    settings_.show_view = chk_show_view_->isChecked();
    settings_.save(context_.data_dir);
}

void MainWindow::_hide_view_for_minimize() {
    suspend_view_restore_ = true;
    view_->hide();
}

void MainWindow::_apply_view_visibility() {
    if (suspend_view_restore_) return;
    const bool show = chk_show_view_->isChecked() && _view_visible_by_fg.value_or(true);
    if (show)
        view_->show_view(owner_hwnd_);
    else
        view_->hide();
}

DigitTemplates MainWindow::load_templates(const QString& folder) {
    return read_digit_templates(folder);
}

DigitTemplates MainWindow::load_wt_templates(const QString& folder) {
    return read_digit_templates(folder);
}

void MainWindow::set_templates(const DigitTemplates& templates, const DigitTemplates& wt_templates,
                               const DigitTemplates& wt_digit_templates) {
    templates_ = templates;
    wt_templates_ = wt_templates;
    wt_digit_templates_ = wt_digit_templates;
    templates_label_->setText(QStringLiteral("숫자 이미지: %1개 · 무게 이미지: %2개")
                                  .arg(templates_.size())
                                  .arg(wt_templates_.size()));
}

void MainWindow::refresh_texts() {
    const quint64 target = fixed_target_;
    const QString tracking = target ? QStringLiteral("고정됨 (0x%1)").arg(target, 0, 16)
                                    : QStringLiteral("앞에 있는 게임 창");
    const QString chat = !chat_mode_enabled_ ? QStringLiteral("사용 안 함")
                         : chat_active_      ? QStringLiteral("켜짐")
                                             : QStringLiteral("꺼짐");
    const QString text =
        QStringLiteral("추적 대상: %1\n채팅모드: %2%3")
            .arg(tracking, chat, paused_ ? QStringLiteral("\n일시정지 중") : QString());
    state_label_->setText(text);
    view_->set_state_text(text);
}

}  // namespace velmora::status_embed
