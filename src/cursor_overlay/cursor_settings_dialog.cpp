#include "cursor_overlay/cursor_settings_dialog.h"

#include "cursor_overlay/color_picker_widget.h"
#include "cursor_overlay/cursor_highlight_overlay.h"
#include "cursor_overlay/cursor_preview.h"
#include "cursor_overlay/value_slider_widget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <utility>

namespace velmora {

namespace {

const QString NO_COMPOSITOR_TEXT = QStringLiteral(
    "화면 합성 관리자(컴포지터)가 실행되고 있지 않아 커서 강조를 표시할 수 없습니다. "
    "컴포지터가 실행되면 바로 표시됩니다.");
const QString NOTE_STYLE = QStringLiteral("color: #e0a040;");
const QString GREY_LABEL_STYLE = QStringLiteral("color: #6f6f6f;");
const QString GREY_SLIDER_STYLE = QStringLiteral(
    "QSlider::groove:horizontal { height: 6px; background: #2a2a2a; border-radius: 3px; }"
    "QSlider::handle:horizontal { width: 14px; margin: -5px 0; border-radius: 7px;"
    " background: #555555; border: 1px solid #444444; }"
    "QSlider::sub-page:horizontal { background: #3a3a3a; border-radius: 3px; }"
    "QSlider::add-page:horizontal { background: #2a2a2a; border-radius: 3px; }");

QSlider* make_slider(int minimum, int maximum) {
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(minimum, maximum);
    return slider;
}

}  // namespace

CursorSettingsDialog::CursorSettingsDialog(CursorHighlightOverlay* overlay, QWidget* owner)
    : QDialog(owner), overlay_(overlay) {
    setWindowTitle(QStringLiteral("커서 강조 설정"));
    setModal(false);
    resize(430, 360);
    build();
    if (overlay_)
        connect(overlay_, &CursorHighlightOverlay::compositorChanged, this,
                &CursorSettingsDialog::update_compositor_note);
    sync_from_overlay();
}

void CursorSettingsDialog::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(10);

    image_check = new QCheckBox(QStringLiteral("커서"));
    ring_check = new QCheckBox(QStringLiteral("링"));
    outer->addWidget(image_check);
    outer->addWidget(ring_check);
    compositor_note = new QLabel(NO_COMPOSITOR_TEXT);
    compositor_note->setWordWrap(true);
    compositor_note->setStyleSheet(NOTE_STYLE);
    compositor_note->setVisible(false);
    outer->addWidget(compositor_note);

    auto* colour_row = new QHBoxLayout();
    auto* left = new QVBoxLayout();
    left->addWidget(new QLabel(QStringLiteral("색 편집")));
    auto* picker_row = new QHBoxLayout();
    picker_row->setSpacing(6);
    picker = new ColorPickerWidget();
    value_bar = new ValueSliderWidget();
    picker_row->addWidget(picker, 1);
    picker_row->addWidget(value_bar);
    left->addLayout(picker_row, 1);
    colour_row->addLayout(left, 1);
    auto* right = new QVBoxLayout();
    right->addWidget(new QLabel(QStringLiteral("미리보기")), 0, Qt::AlignTop);
    preview = new CursorPreview();
    right->addWidget(preview, 0, Qt::AlignTop);
    right->addStretch(1);
    colour_row->addLayout(right);
    outer->addLayout(colour_row, 1);

    size_label = new QLabel();
    size_slider = make_slider(20, 120);
    thickness_label = new QLabel();
    thickness_slider = make_slider(1, 12);
    alpha_label = new QLabel();
    alpha_slider = make_slider(0, 150);
    for (auto [label, slider] : {std::pair{size_label, size_slider},
                                 std::pair{thickness_label, thickness_slider},
                                 std::pair{alpha_label, alpha_slider}}) {
        outer->addWidget(label);
        outer->addWidget(slider);
        connect(slider, &QSlider::valueChanged, this, [this] { apply_to_overlay(); });
    }

    auto* close_row = new QHBoxLayout();
    close_row->addStretch(1);
    auto* close_button = new QPushButton(QStringLiteral("닫기"));
    close_row->addWidget(close_button);
    outer->addLayout(close_row);
    connect(close_button, &QPushButton::clicked, this, &QDialog::close);

    connect(image_check, &QCheckBox::toggled, this,
            [this](bool checked) { on_mode_toggled(image_check, checked); });
    connect(ring_check, &QCheckBox::toggled, this,
            [this](bool checked) { on_mode_toggled(ring_check, checked); });
    connect(picker, &ColorPickerWidget::colorChanged, this,
            &CursorSettingsDialog::on_picker_changed);
    connect(value_bar, &ValueSliderWidget::valueChanged, this, [this] { apply_to_overlay(); });
}

QColor CursorSettingsDialog::current_color() const {
    int h = picker->hue();
    if (h < 0) h = 110;
    return QColor::fromHsv(h, picker->saturation(), value_bar->value(), 255);
}

void CursorSettingsDialog::sync_from_overlay() {
    if (!overlay_) return;
    const QVariantMap snap = overlay_->snapshot();
    const bool enabled = snap.value(QStringLiteral("enabled")).toBool();
    const bool arrow = snap.value(QStringLiteral("use_image_cursor")).toBool();
    const QColor color = snap.value(QStringLiteral("color")).value<QColor>();
    {
        const QSignalBlocker b1(image_check), b2(ring_check), b3(picker), b4(value_bar),
            b5(size_slider), b6(thickness_slider), b7(alpha_slider);
        image_check->setChecked(enabled && arrow);
        ring_check->setChecked(enabled && !arrow);
        picker->set_color(color);
        value_bar->set_base_color(color);
        int h = 0, s = 0, v = 0;
        color.getHsv(&h, &s, &v);
        value_bar->set_value(v);
        size_slider->setValue(snap.value(QStringLiteral("size")).toInt());
        thickness_slider->setValue(snap.value(QStringLiteral("thickness")).toInt());
        alpha_slider->setValue(snap.value(QStringLiteral("alpha")).toInt());
    }
    update_labels();
    // The preview shows what the layer draws now, not the clamped slider values.
    preview->set_style(snap.value(QStringLiteral("size")).toInt(),
                       snap.value(QStringLiteral("thickness")).toInt(), color,
                       snap.value(QStringLiteral("alpha")).toInt(), arrow);
    apply_mode_look();
    update_compositor_note();
}

void CursorSettingsDialog::update_compositor_note() {
    compositor_note->setVisible(overlay_ && !overlay_->compositor_available());
}

void CursorSettingsDialog::on_mode_toggled(QCheckBox* box, bool checked) {
    if (checked) {
        QCheckBox* other = box == image_check ? ring_check : image_check;
        const QSignalBlocker block(other);
        other->setChecked(false);
    }
    apply_mode_look();
    apply_to_overlay();
}

void CursorSettingsDialog::on_picker_changed(const QColor& color) {
    value_bar->set_base_color(color);
    apply_to_overlay();
}

void CursorSettingsDialog::apply_mode_look() {
    const bool arrow = image_check->isChecked();
    for (QLabel* label : {size_label, thickness_label, alpha_label}) {
        label->setEnabled(!arrow);
        label->setStyleSheet(arrow ? GREY_LABEL_STYLE : QString());
    }
    for (QSlider* slider : {size_slider, thickness_slider, alpha_slider}) {
        slider->setEnabled(!arrow);
        slider->setStyleSheet(arrow ? GREY_SLIDER_STYLE : QString());
    }
}

void CursorSettingsDialog::update_labels() {
    size_label->setText(QStringLiteral("크기  %1px").arg(size_slider->value()));
    thickness_label->setText(QStringLiteral("굵기  %1px").arg(thickness_slider->value()));
    alpha_label->setText(QStringLiteral("투명도  %1").arg(alpha_slider->value()));
}

void CursorSettingsDialog::apply_to_overlay() {
    const bool arrow = image_check->isChecked();
    const QColor color = current_color();
    if (overlay_) {
        overlay_->set_enabled(arrow || ring_check->isChecked());
        overlay_->set_style(size_slider->value(), thickness_slider->value(), color,
                            alpha_slider->value(), arrow);
    }
    update_labels();
    preview->set_style(size_slider->value(), thickness_slider->value(), color,
                       alpha_slider->value(), arrow);
    emit settingsChanged();
}

}  // namespace velmora
