#include "widgets/minute_second_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "widgets/time_dialog_style.h"
#include "widgets/time_text.h"

namespace velmora {

MinuteSecondDialog::MinuteSecondDialog(QWidget* parent, const QString& title,
                                       const QString& initial_text)
    : QDialog(parent) {
    setup_time_dialog(this, title, 230, 118);
    const int total = parse_ms(initial_text).value_or(0);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(6);

    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    min_ = make_time_spin(this, 999);
    sec_ = make_time_spin(this, 59);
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

    min_->setValue(total / 60);  // above 999 the spin box shows 999
    sec_->setValue(total % 60);
    connect(min_, &QSpinBox::valueChanged, this, &MinuteSecondDialog::refresh_preview);
    connect(sec_, &QSpinBox::valueChanged, this, &MinuteSecondDialog::refresh_preview);
    refresh_preview();
}

QString MinuteSecondDialog::value_text() const {
    return fmt_ms(min_->value() * 60 + sec_->value());
}

void MinuteSecondDialog::refresh_preview() {
    preview_->setText(QStringLiteral("입력: ") + value_text());
}

}  // namespace velmora
