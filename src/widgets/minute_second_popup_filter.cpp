#include "widgets/minute_second_popup_filter.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <exception>

#include "widgets/minute_second_dialog.h"

namespace velmora {

_MinuteSecondPopupFilter::_MinuteSecondPopupFilter(QLineEdit* line_edit,
                                                   std::function<void()> apply_cb,
                                                   const QString& title)
    : QObject(line_edit), edit_(line_edit), apply_cb_(std::move(apply_cb)), title_(title) {}

bool _MinuteSecondPopupFilter::eventFilter(QObject* watched, QEvent* event) {
    // The type first: the field's own destruction sends it events once it is
    // no QLineEdit any more, and looking at edit_ then is undefined.
    if (event->type() != QEvent::MouseButtonPress) return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    if (!edit_ || watched != edit_) return false;
    // The click is consumed either way: the mouse never places the caret here.
    MinuteSecondDialog dlg(edit_, title_, edit_->text().trimmed());
    if (dlg.exec() == QDialog::Accepted && edit_) {
        const QString value = dlg.value_text().trimmed();
        if (!value.isEmpty()) {
            edit_->setText(value);
            if (apply_cb_) {
                try {
                    apply_cb_();
                } catch (const std::exception& e) {
                    qWarning("time field commit failed: %s", e.what());
                }
            }
        }
    }
    return true;
}

}  // namespace velmora
