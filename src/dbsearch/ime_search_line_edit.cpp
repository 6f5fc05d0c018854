#include "dbsearch/ime_search_line_edit.h"

#include <QInputMethodEvent>
#include <QTimer>

namespace velmora {

ImeSearchLineEdit::ImeSearchLineEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] { _schedule_emit(); });
}

QString ImeSearchLineEdit::current_search_text() const { return text() + _preedit; }

void ImeSearchLineEdit::_schedule_emit() {
    // Deferred to the next turn so the field has applied the event first.
    QTimer::singleShot(0, this, [this] { emit searchTextChanged(current_search_text()); });
}

void ImeSearchLineEdit::inputMethodEvent(QInputMethodEvent* event) {
    _preedit = event->preeditString();
    QLineEdit::inputMethodEvent(event);
    _schedule_emit();
}

void ImeSearchLineEdit::keyPressEvent(QKeyEvent* event) {
    QLineEdit::keyPressEvent(event);
    _schedule_emit();
}

void ImeSearchLineEdit::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    _schedule_emit();
}

void ImeSearchLineEdit::focusOutEvent(QFocusEvent* event) {
    _preedit.clear();
    QLineEdit::focusOutEvent(event);
    _schedule_emit();
}

}  // namespace velmora
