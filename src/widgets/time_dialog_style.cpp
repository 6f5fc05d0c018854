#include "widgets/time_dialog_style.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velmora {

const QString TIME_DIALOG_STYLE = QStringLiteral(
    "QDialog { background-color: #2b2b2b; color: #e8e8e8; }"
    "QLabel { color: #e8e8e8; background: transparent; }"
    "QSpinBox { background-color: #3a3a3a; color: #e8e8e8;"
    " selection-background-color: #3daee9; selection-color: #ffffff;"
    " border: 1px solid #4c4c4c; padding: 2px 4px; min-height: 22px; }"
    "QSpinBox::up-button, QSpinBox::down-button { width: 16px; }"
    "QPushButton { background-color: #444444; color: #ffffff; border: 1px solid #4c4c4c;"
    " padding: 2px 10px; min-height: 22px; }"
    "QPushButton:focus { border: 1px solid #3daee9; }");

void setup_time_dialog(QDialog* dlg, const QString& title, int width, int height) {
    dlg->setModal(true);
    dlg->resize(width, height);
    dlg->setWindowIcon(QApplication::windowIcon());
    dlg->setWindowTitle(title);
    dlg->setStyleSheet(TIME_DIALOG_STYLE);
}

QSpinBox* make_time_spin(QWidget* parent, int maximum) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(0, maximum);
    spin->setFixedWidth(72);
    return spin;
}

QLabel* make_time_preview(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600;"));
    return label;
}

void add_ok_cancel_row(QDialog* dlg, QBoxLayout* root) {
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), dlg);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dlg);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    row->addWidget(ok);
    row->addWidget(cancel);
    root->addLayout(row);
}

}  // namespace velmora
