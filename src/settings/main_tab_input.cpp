// The "입력 제어" group: global pause, its key and automatic mode, chat mode.
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>

#include "config/config_owner.h"
#include "base/hotkey_string.h"
#include "input/key_capture_dialog.h"
#include "input/key_poller.h"
#include "input/status_track_key.h"
#include "input/toggle_conflict.h"
#include "integration/status_tab.h"
#include "overlay/overlay.h"
#include "settings/main_tab.h"
#include "settings/settings_window.h"

namespace velmora {

namespace {

QLabel* panel_title(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #f0f0f0; font-weight: 700;"));
    return label;
}

// The layout installs itself on the panel, which then owns it. Column 1 takes the spare width, so
// labels and buttons beside it keep their natural size.
QGridLayout* panel_grid(QWidget* panel) {
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);
    grid->setColumnStretch(1, 1);
    return grid;
}

// One state's colours, in the order of the placeholders %1 to %5 in input_control_button_style.
// The table there fills them by position, so reordering these fields would silently swap colours.
struct ButtonColours {
    const char* text;
    const char* background;
    const char* border;
    const char* hover;
    const char* pressed;
};

}  // namespace

QGroupBox* MainTab::build_input_group(QWidget* page) {
    grp_input = new QGroupBox(QStringLiteral("입력 제어"), page);
    auto* row = new QHBoxLayout(grp_input);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(14);
    // Both panels get stretch 1 and so share the width equally; the line between them has none.
    row->addWidget(build_pause_panel(grp_input), 1);
    auto* line = new QFrame(grp_input);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    // A sunken line draws with the palette's shades, not the text colour.
    QPalette pal = line->palette();
    for (auto role : {QPalette::Light, QPalette::Dark, QPalette::Mid, QPalette::WindowText})
        pal.setColor(role, QColor("#3a3a3a"));
    line->setPalette(pal);
    line->setStyleSheet(QStringLiteral("color: #3a3a3a;"));
    row->addWidget(line);
    row->addWidget(build_chat_panel(grp_input), 1);
    return grp_input;
}

// Creates the widgets without their values: the key, the check mark and the pause button's text
// come from the config in refresh_hotkeys_ui.
QWidget* MainTab::build_pause_panel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    auto* grid = panel_grid(panel);
    grid->addWidget(panel_title(QStringLiteral("일시정지"), panel), 0, 0, 1, 2);
    chk_auto_pause = new QCheckBox(QStringLiteral("자동"), panel);
    grid->addWidget(chk_auto_pause, 0, 2, Qt::AlignRight);

    grid->addWidget(new QLabel(QStringLiteral("단축키"), panel), 1, 0);
    edit_toggle_key = new QLineEdit(panel);
    edit_toggle_key->setReadOnly(true);
    grid->addWidget(edit_toggle_key, 1, 1);
    btn_change_toggle_key = new QPushButton(QStringLiteral("단축키 변경"), panel);
    grid->addWidget(btn_change_toggle_key, 1, 2);

    btn_pause = new QPushButton(panel);
    grid->addWidget(btn_pause, 2, 1, 1, 2);

    // toggled also fires when code changes the box, which is why refresh_hotkeys_ui blocks its
    // signals while setting it.
    connect(chk_auto_pause, &QCheckBox::toggled, this, &MainTab::on_auto_pause_toggled);
    connect(btn_change_toggle_key, &QPushButton::clicked, this, &MainTab::on_change_toggle_key);
    connect(btn_pause, &QPushButton::clicked, this, &MainTab::on_pause_clicked);
    return panel;
}

QWidget* MainTab::build_chat_panel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    auto* grid = panel_grid(panel);
    grid->addWidget(panel_title(QStringLiteral("채팅 모드"), panel), 0, 0, 1, 3);
    auto* note = new QLabel(QStringLiteral("Enter 입력 시 채팅모드 활성화"), panel);
    note->setStyleSheet(QStringLiteral("color: #cfcfcf;"));
    grid->addWidget(note, 1, 0, 1, 3);
    btn_chat_mode = new QPushButton(panel);
    grid->addWidget(btn_chat_mode, 2, 0, 1, 3);
    connect(btn_chat_mode, &QPushButton::clicked, this, &MainTab::on_chat_mode_clicked);
    return panel;
}

QString MainTab::input_control_button_style(const QString& state) {
    static const QHash<QString, ButtonColours> styles = {
        {"pause", {"#ffd79a", "#3b2412", "#ff9f1a", "#4a2d16", "#2f1d0f"}},
        {"on", {"#ffe58a", "#3b310f", "#d7a51b", "#4a3d13", "#30280c"}},
        {"chat", {"#bff3ff", "#12323d", "#55d6ff", "#174253", "#0d2730"}},
        {"off", {"#f2f2f2", "#3f3f3f", "#555555", "#505050", "#333333"}},
    };
    // " Pause " still finds "pause", while an unknown name such as "busy" falls back to the "off"
    // colours.
    const QString name = state.trimmed().toLower();
    const ButtonColours c = styles.value(name, styles.value(QStringLiteral("off")));
    return QStringLiteral(
               "QPushButton { color: %1; background-color: %2; border: 1px solid %3;"
               " padding: 4px 10px; }"
               "QPushButton:hover { background-color: %4; }"
               "QPushButton:pressed { background-color: %5; }")
        .arg(c.text, c.background, c.border, c.hover, c.pressed);
}

void MainTab::refresh_hotkeys_ui() {
    // btn_pause is the last widget build_pause_panel creates, so once it is set the check box and
    // key field used below exist too.
    if (!btn_pause) return;
    const HotkeySettings& hotkeys = config().model().hotkeys;
    const QString key = hotkeys.toggle_key.trimmed();
    // An empty stored key is shown as "Pause" without being written back. on_change_toggle_key
    // hands this shown text to the capture dialog as its initial value.
    edit_toggle_key->setText(key.isEmpty() ? QStringLiteral("Pause") : key);
    {
        // Without the blocker, setChecked would run on_auto_pause_toggled, which writes the
        // setting and calls this method again.
        const QSignalBlocker block(chk_auto_pause);
        chk_auto_pause->setChecked(hotkeys.auto_status_pause_enabled);
    }
    const bool paused = hotkeys.global_paused;
    btn_pause->setText(paused ? QStringLiteral("일시정지 ON") : QStringLiteral("일시정지 OFF"));
    btn_pause->setStyleSheet(input_control_button_style(paused ? "pause" : "off"));
}

void MainTab::on_auto_pause_toggled(bool on) {
    config().set_auto_status_pause_enabled(on);
    if (overlay_) overlay_->set_auto_status_pause_enabled(on);
    refresh_hotkeys_ui();
}

void MainTab::on_pause_clicked() {
    // The overlay does the switching, so without one a click changes nothing. The refresh reads
    // the state back from the config instead of assuming that it flipped.
    if (overlay_) overlay_->toggle_global_pause();
    refresh_hotkeys_ui();
}

MainTab::KeyCapture MainTab::dialog_key_capture() {
    return [](QWidget* parent, const QString& initial) -> std::optional<QString> {
        KeyCaptureDialog dlg(parent, initial);
        // The key poller would fire both on that key: the player is asked.
        dlg.add_clash(get_status_track_toggle_key(), QStringLiteral("상태창 고정/해제 키"));
        // exec() blocks until the dialog closes. Anything but acceptance becomes nullopt, which
        // on_change_toggle_key treats as "leave the key alone".
        if (dlg.exec() != QDialog::Accepted) return std::nullopt;
        return dlg.value();
    };
}

void MainTab::on_change_toggle_key() {
    QWidget* parent = dialog_parent();
    const QString current = edit_toggle_key ? edit_toggle_key->text() : QString();
    // An unset capture_key counts as a cancel.
    const std::optional<QString> captured =
        capture_key ? capture_key(parent, current) : std::nullopt;
    if (!captured) return;
    const QString key = normalize_hotkey_string(*captured);
    // Tested after normalizing, so input that normalizes to nothing is refused as well.
    if (key.isEmpty()) {
        show_message(parent, QMessageBox::Information, QStringLiteral("토글키"),
                     QStringLiteral("토글키가 비어있습니다."));
        return;
    }
    // Checked before the store: a refused key leaves the old one in force and on display.
    if (has_toggle_conflict(key)) {
        show_message(parent, QMessageBox::Warning, QStringLiteral("토글키 충돌"),
                     QStringLiteral("토글키는 동적버프 단축키와 겹칠 수 없습니다."));
        return;
    }
    config().set_hotkeys_toggle_key(key);
    ensure_no_toggle_conflict();

    // Runs after the new key is stored. Both the overlay and its poller may be null; the rebuild
    // is then skipped, but the key field is still refreshed below.
    if (KeyPoller* poller = overlay_ ? overlay_->key_poller() : nullptr) poller->rebuild();
    refresh_hotkeys_ui();
    if (!overlay_) return;
    overlay_->rebuild_input_mapping();
    overlay_->update_input_mode_indicator();
}

// Central switch for chat mode. The config is written first because refresh_chat_mode_ui reads the
// setting back from there; the status tab and the overlay are told only if they exist.
void MainTab::set_chat_mode_enabled(bool enabled) {
    config().set_chat_mode_enabled(enabled);
    if (window_ && window_->tab_status) window_->tab_status->set_chat_mode_enabled(enabled);
    refresh_chat_mode_ui();
    if (overlay_) overlay_->update_input_mode_indicator();
}

void MainTab::on_chat_mode_clicked() {
    // Flips the stored setting, not what the button shows: a click during "채팅 중" switches the mode
    // off, just as one on "채팅모드 ON" does.
    set_chat_mode_enabled(!config().model().hotkeys.chat_mode_enabled);
}

void MainTab::refresh_chat_mode_ui() {
    if (!btn_chat_mode) return;
    const bool enabled = config().model().hotkeys.chat_mode_enabled;
    bool active = false;
    // The overlay is asked only while the mode is enabled. Without an overlay the button can show
    // ON or OFF, but never "채팅 중".
    if (enabled && overlay_) {
        active = overlay_->is_chat_mode_active();
    }
    QString text = QStringLiteral("채팅모드 OFF");
    QString state = QStringLiteral("off");
    // Enabled and active gives "chat", enabled alone gives "on", and a disabled mode keeps the
    // "off" values set above.
    if (enabled && active) {
        text = QStringLiteral("채팅 중");
        state = QStringLiteral("chat");
    } else if (enabled) {
        text = QStringLiteral("채팅모드 ON");
        state = QStringLiteral("on");
    }
    btn_chat_mode->setText(text);
    const QString style = input_control_button_style(state);
    // Re-applying an unchanged style sheet every 200 ms would re-polish for nothing.
    if (btn_chat_mode->styleSheet() != style) btn_chat_mode->setStyleSheet(style);
}

}  // namespace velmora
