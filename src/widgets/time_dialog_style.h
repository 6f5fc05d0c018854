#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QLabel;
class QSpinBox;
class QWidget;

namespace velmora {

// The dark style shared by the time entry dialogs.
extern const QString TIME_DIALOG_STYLE;

// Common frame of both dialogs: modal, size, icon, title, style, root margins.
void setup_time_dialog(QDialog* dlg, const QString& title, int width, int height);
// A 72-pixel spin box with its range.
QSpinBox* make_time_spin(QWidget* parent, int maximum);
// The "입력: " preview label.
QLabel* make_time_preview(QWidget* parent);
// The right-aligned OK / Cancel row.
void add_ok_cancel_row(QDialog* dlg, QBoxLayout* root);

}  // namespace velmora
