/*
 * Builds the main settings page and applies its controls as soon as they change: a handler stores
 * the new value in the config, then has the overlay or the sound player take it up. The widgets
 * are filled from the stored settings before their signals are connected, so opening the page
 * changes nothing. build() must run before the change handlers, which use the widgets unchecked. A
 * timer keeps the chat mode display current. Without an overlay the settings are still stored.
 */
#include "settings/main_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <iostream>

#include "base/rounding.h"
#include "audio/master_volume.h"
#include "audio/sound_player.h"
#include "config/config_owner.h"
#include "overlay/overlay.h"
#include "settings/main_tab_tick_strip.h"
#include "settings/settings_window.h"

namespace velmora {

namespace {

QLabel* value_label(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QString percent_text(int v) { return QString::number(v) + QStringLiteral("%"); }

}  // namespace

MainTab::MainTab(SettingsWindow* window, Overlay* overlay)
    : QObject(window), window_(window), overlay_(overlay) {
    // Key capture and message boxes are held as replaceable callbacks, so other code can
    // substitute them without touching the handlers.
    capture_key = dialog_key_capture();
    show_message = [](QWidget* parent, QMessageBox::Icon icon, const QString& title,
                      const QString& text) {
        // Any icon other than Warning is shown as an information box.
        if (icon == QMessageBox::Warning)
            QMessageBox::warning(parent, title, text);
        else
            QMessageBox::information(parent, title, text);
    };
}

// Without a settings window, the window holding the view group is used. Before build() there is no
// group either, and the result is null.
QWidget* MainTab::dialog_parent() const {
    if (window_) return window_;
    return grp_view ? grp_view->window() : nullptr;
}

void MainTab::build(QWidget* page) {
    auto* root = new QVBoxLayout(page);
    root->addWidget(build_view_group(page));
    root->addWidget(build_input_group(page));
    // The groups keep their natural height; spare room stays below them.
    root->addStretch(1);

    // The chat mode display is polled five times a second. The timer is a child of this tab and
    // stops with it.
    _chat_refresh_timer = new QTimer(this);
    _chat_refresh_timer->setInterval(200);
    connect(_chat_refresh_timer, &QTimer::timeout, this, &MainTab::refresh_chat_mode_ui);
    _chat_refresh_timer->start();
    // Fills both displays at once, so the page does not wait 200 ms for the first tick.
    refresh_hotkeys_ui();
    refresh_chat_mode_ui();
}

QGroupBox* MainTab::build_view_group(QWidget* page) {
    grp_view = new QGroupBox(QStringLiteral("버프창"), page);
    auto* grid = new QGridLayout(grp_view);
    grid->setContentsMargins(12, 20, 12, 24);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(18);
    grid->setColumnStretch(1, 1);

    lbl_hint = new QLabel(
        QStringLiteral(
            "안내: Alt 또는 Ctrl 키를 누른 채로 뷰창을 드래그하면 위치를 이동할 수 있습니다."),
        grp_view);
    lbl_hint->setWordWrap(true);
    lbl_hint->setStyleSheet(QStringLiteral("color: #FFE58A;"));
    grid->addWidget(lbl_hint, 0, 0, 1, 4);

    chk_overlay_view = new QCheckBox(QStringLiteral("버프창 표시"), grp_view);
    const ViewSettings& view = config().model().view;
    // The box starts from what is on screen when there is an overlay, and from the stored setting
    // otherwise. The two can differ, since visibility also depends on the foreground window.
    chk_overlay_view->setChecked(overlay_ ? overlay_->isVisible() : view.overlay_view_visible);
    grid->addWidget(chk_overlay_view, 1, 0, 1, 3, Qt::AlignLeft);

    auto* boxes = new QHBoxLayout();
    boxes->setSpacing(10);
    chk_show_stopwatch = new QCheckBox(QStringLiteral("스탑워치"), grp_view);
    chk_show_fixed = new QCheckBox(QStringLiteral("클릭 타이머"), grp_view);
    chk_show_dynamic = new QCheckBox(QStringLiteral("단축키 타이머"), grp_view);
    chk_show_stopwatch->setChecked(view.show_stopwatch);
    chk_show_fixed->setChecked(view.show_fixed);
    chk_show_dynamic->setChecked(view.show_dynamic);
    for (QCheckBox* box : {chk_show_stopwatch, chk_show_fixed, chk_show_dynamic})
        boxes->addWidget(box);
    boxes->addStretch(1);
    grid->addLayout(boxes, 2, 0, 1, 3);

    grid->addWidget(new QLabel(QStringLiteral("배치"), grp_view), 3, 0);
    cmb_layout = new QComboBox(grp_view);
    cmb_layout->setFixedWidth(120);
    // The visible label is separate from the item data; the data is the word that gets stored as
    // the layout mode.
    cmb_layout->addItem(QStringLiteral("세로"), QStringLiteral("vertical"));
    cmb_layout->addItem(QStringLiteral("가로"), QStringLiteral("horizontal"));
    // Any stored mode other than "vertical" is displayed as horizontal.
    cmb_layout->setCurrentIndex(view.layout_mode == "vertical" ? 0 : 1);
    grid->addWidget(cmb_layout, 3, 1, 1, 2, Qt::AlignLeft);

    // Sized for the widest text either slider shows, plus 10 pixels, so the sliders do not change
    // length as the number gains or loses a digit.
    const int value_width = grp_view->fontMetrics().horizontalAdvance(QStringLiteral("175%")) + 10;

    grid->addWidget(new QLabel(QStringLiteral("버프창 크기"), grp_view), 4, 0);
    sld_view_scale = new QSlider(Qt::Horizontal, grp_view);
    sld_view_scale->setRange(75, 175);
    sld_view_scale->setSingleStep(25);
    sld_view_scale->setPageStep(25);
    sld_view_scale->setTickInterval(25);
    sld_view_scale->setTickPosition(QSlider::TicksBelow);
    // A stored size outside the range stays in the file until the slider moves.
    sld_view_scale->setValue(std::clamp(view.view_scale, 75, 175));
    lbl_view_scale = value_label(grp_view);
    lbl_view_scale->setFixedWidth(value_width);
    lbl_view_scale->setText(percent_text(sld_view_scale->value()));
    grid->addWidget(sld_view_scale, 4, 1);
    grid->addWidget(lbl_view_scale, 4, 2);
    grid->addWidget(new MainTabTickStrip(grp_view), 5, 1);

    grid->addWidget(new QLabel(QStringLiteral("배경 투명도"), grp_view), 6, 0);
    sld_bg_alpha = new QSlider(Qt::Horizontal, grp_view);
    sld_bg_alpha->setRange(0, 100);
    sld_bg_alpha->setTickInterval(25);
    sld_bg_alpha->setTickPosition(QSlider::TicksBelow);
    // The stored alpha runs from 0 to 255 and the slider from 0 to 100; an alpha of 128 shows as
    // 50%. setValue keeps a result outside the slider's range within it.
    sld_bg_alpha->setValue(percent_from_alpha(view.bg_alpha));
    lbl_bg_alpha = value_label(grp_view);
    lbl_bg_alpha->setFixedWidth(value_width);
    lbl_bg_alpha->setText(percent_text(sld_bg_alpha->value()));
    grid->addWidget(sld_bg_alpha, 6, 1);
    grid->addWidget(lbl_bg_alpha, 6, 2);
    grid->addWidget(new MainTabTickStrip(grp_view), 7, 1);

    grid->addWidget(new QLabel(QStringLiteral("마스터볼륨"), grp_view), 8, 0);
    sld_volume = new QSlider(Qt::Horizontal, grp_view);
    sld_volume->setRange(0, 100);
    sld_volume->setTickPosition(QSlider::NoTicks);
    // The starting volume comes from the audio side, not from the view settings used above.
    sld_volume->setValue(get_master_volume());
    lbl_volume = value_label(grp_view);
    lbl_volume->setFixedWidth(44);
    lbl_volume->setText(percent_text(sld_volume->value()));
    grid->addWidget(sld_volume, 8, 1);
    grid->addWidget(lbl_volume, 8, 2);

    // Connected after all initial values are set; earlier, each setValue or setChecked could write
    // to the config and redraw the overlay.
    connect(chk_overlay_view, &QCheckBox::toggled, this, &MainTab::on_overlay_view_toggled);
    for (QCheckBox* box : {chk_show_stopwatch, chk_show_fixed, chk_show_dynamic})
        connect(box, &QCheckBox::toggled, this, &MainTab::on_display_boxes_changed);
    connect(cmb_layout, &QComboBox::currentIndexChanged, this, &MainTab::on_layout_changed);
    connect(sld_view_scale, &QSlider::valueChanged, this, &MainTab::on_view_scale_changed);
    connect(sld_bg_alpha, &QSlider::valueChanged, this, &MainTab::on_bg_alpha_changed);
    connect(sld_volume, &QSlider::valueChanged, this, &MainTab::on_volume_changed);
    return grp_view;
}

// Rounds to the nearest multiple of 25: 112 / 25 = 4.48 gives 100, while 113 / 25 = 4.52 gives
// 125. The limits of 50 and 200 are wider than the slider's 75 to 175, so they matter for other
// callers.
int MainTab::snap_view_scale(int value) {
    return std::clamp(round_half_even(value / 25.0) * 25, 50, 200);
}

// Out-of-range percentages are clamped first. 50 gives 127.5, a tie that goes to the even 128, and
// percent_from_alpha turns 128 back into 50. An alpha step is smaller than a percent step, so
// every whole percentage survives the round trip.
int MainTab::alpha_from_percent(int percent) {
    return round_half_even(std::clamp(percent, 0, 100) * 255 / 100.0);
}

// The argument is not clamped, so an alpha above 255 gives more than 100.
int MainTab::percent_from_alpha(double alpha) { return round_half_even(alpha * 100.0 / 255.0); }

void MainTab::on_overlay_view_toggled(bool on) {
    config().set_view_visible(on);
    if (!overlay_) return;
    // Resets the overlay's foreground-based state before the new choice is applied. Switching on
    // then goes through the foreground check instead of showing the overlay directly, while
    // switching off hides it at once.
    overlay_->reset_view_visible_by_fg();
    if (on)
        overlay_->apply_view_visibility_by_foreground();
    else
        overlay_->hide();
}

void MainTab::sync_overlay_view_checkbox() {
    if (!chk_overlay_view) return;
    // Without the blocker, the update would run on_overlay_view_toggled, which writes the setting
    // again and shows or hides the overlay.
    const QSignalBlocker block(chk_overlay_view);
    chk_overlay_view->setChecked(config().model().view.overlay_view_visible);
}

void MainTab::on_display_boxes_changed() {
    // All three states are sent together, whichever box was toggled.
    config().set_view_shown_parts(chk_show_stopwatch->isChecked(), chk_show_fixed->isChecked(),
                                  chk_show_dynamic->isChecked());
    if (overlay_) overlay_->update_view_rendering();
}

void MainTab::on_layout_changed(int index) {
    config().set_layout_mode(cmb_layout->itemData(index).toString());
    if (overlay_) overlay_->rebuild_layout();
}

void MainTab::on_view_scale_changed(int value) {
    // Dragging to 110 puts the handle back at 100, and the label and the config get 100 too. The
    // blocker below keeps that correction from entering this handler a second time.
    const int s = snap_view_scale(value);
    if (s != value) {
        // The handle jumps from stop to stop while dragged.
        const QSignalBlocker block(sld_view_scale);
        sld_view_scale->setValue(s);
    }
    lbl_view_scale->setText(percent_text(s));
    config().set_view_scale(s);
    if (!overlay_) return;
    // The scale affects both the styling and the arrangement, so both are renewed.
    overlay_->apply_style();
    overlay_->rebuild_layout();
}

void MainTab::on_bg_alpha_changed(int value) {
    const int p = std::clamp(value, 0, 100);
    lbl_bg_alpha->setText(percent_text(p));
    config().set_bg_alpha(alpha_from_percent(p));
    // Transparency needs a new style but no new layout, unlike the scale.
    if (overlay_) overlay_->apply_style();
}

void MainTab::on_volume_changed(int value) {
    lbl_volume->setText(percent_text(value));
    config().set_volume(value);
    // SFX can be null; the volume is then stored without being applied to a player.
    if (SFX) SFX->set_volume(value);
}

}  // namespace velmora
