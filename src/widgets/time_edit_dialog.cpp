#include "widgets/time_edit_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "widgets/time_dialog_style.h"
#include "widgets/time_text.h"

namespace velmora {

TimeEditDialog::TimeEditDialog(QWidget* parent, const QString& title, const QString& initial_text)
    : QDialog(parent) {
    setup_time_dialog(this, title, 300, 128);
    const int total = parse_time_lenient(initial_text);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(6);

    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    hour_ = make_time_spin(this, 999);
    min_ = make_time_spin(this, 59);
    sec_ = make_time_spin(this, 59);
    row->addWidget(new QLabel(QStringLiteral("시간"), this));
    row->addWidget(hour_);
    row->addSpacing(6);
    row->addWidget(new QLabel(QStringLiteral("분"), this));
    row->addWidget(min_);
    row->addSpacing(6);
    row->addWidget(new QLabel(QStringLiteral("초"), this));
    row->addWidget(sec_);
    row->addStretch(1);
    root->addLayout(row);

    preview_ = make_time_preview(this);
    root->addWidget(preview_);
    add_ok_cancel_row(this, root);

    hour_->setValue(total / 3600);
    min_->setValue((total / 60) % 60);
    sec_->setValue(total % 60);
    connect(hour_, &QSpinBox::valueChanged, this, &TimeEditDialog::refresh_preview);
    connect(min_, &QSpinBox::valueChanged, this, &TimeEditDialog::refresh_preview);
    connect(sec_, &QSpinBox::valueChanged, this, &TimeEditDialog::refresh_preview);
    refresh_preview();
}

QString TimeEditDialog::value_text() const {
    return fmt_hms(hour_->value() * 3600 + min_->value() * 60 + sec_->value());
}

void TimeEditDialog::refresh_preview() {
    preview_->setText(QStringLiteral("입력: ") + value_text());
}

}  // namespace velmora
