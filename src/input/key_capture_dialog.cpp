#include "input/key_capture_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "input/captured_key_name.h"
#include "base/hotkey_string.h"
#include "input/key_state.h"
#include "platform/desktop.h"

namespace velmora {

QPointer<KeyCaptureDialog> _WHEEL_CAPTURE_DIALOG;

namespace {

const QString UNSET_TEXT = QStringLiteral("(미설정)");
const QString ENTER_KEY = QStringLiteral("Enter");

// Wheel modifiers: the physical key state where the platform can read it, so a
// modifier held while the focus sits elsewhere still counts; otherwise the event's flags.
QStringList wheel_modifiers(Qt::KeyboardModifiers flags) {
    if (platform::desktop().can_read_keys()) {
        QStringList mods;
        if (is_down(0x11)) mods << QStringLiteral("Ctrl");
        if (is_down(0x12)) mods << QStringLiteral("Alt");
        if (is_down(0x10)) mods << QStringLiteral("Shift");
        if (is_down(0x5B) || is_down(0x5C)) mods << QStringLiteral("Win");
        return mods;
    }
    return modifier_names(flags);
}

}  // namespace

bool wheel_capture_notify(const QString& combo) {
    KeyCaptureDialog* dialog = _WHEEL_CAPTURE_DIALOG.data();
    if (!dialog || !dialog->isVisible()) return false;
    return QMetaObject::invokeMethod(dialog, "capture_wheel_combo", Qt::QueuedConnection,
                                     Q_ARG(QString, combo));
}

KeyCaptureDialog::KeyCaptureDialog(QWidget* parent, const QString& initial_text) : QDialog(parent) {
    setWindowTitle(QStringLiteral("키 변경"));
    setModal(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(360, 140);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    auto* info = new QLabel(QStringLiteral("원하는 키를 누르세요 (예: Alt+Z, Ctrl+Alt+F3)\n"
                                           "Enter=확인, Esc=취소, Backspace=지우기"),
                            this);
    info->setWordWrap(true);
    layout->addWidget(info);

    _value_label = new QLabel(this);
    _value_label->setObjectName(QStringLiteral("captured_value"));
    _value_label->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
    layout->addWidget(_value_label);

    // Says why a pressed key was not taken; empty (and hidden) otherwise.
    _refusal_label = new QLabel(this);
    _refusal_label->setObjectName(QStringLiteral("refusal_message"));
    _refusal_label->setWordWrap(true);
    _refusal_label->setStyleSheet(QStringLiteral("color: #ff8a80;"));
    _refusal_label->hide();
    layout->addWidget(_refusal_label);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton* b : {ok, cancel}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);

    set_value(initial_text);
    _initial = _value;
    // The key poller reports Enter whatever modifiers are held.
    _clashes.append({ENTER_KEY, QStringLiteral("채팅 키"), true});
}

void KeyCaptureDialog::add_clash(const QString& key, const QString& role) {
    const QString normalised = normalize_hotkey_string(key);
    if (!normalised.isEmpty()) _clashes.append({normalised, role, false});
}

KeyCaptureDialog::~KeyCaptureDialog() { _release(); }

void KeyCaptureDialog::set_value(const QString& text) {
    _value = normalize_hotkey_string(text);
    _value_label->setText(_value.isEmpty() ? UNSET_TEXT : _value);
    if (_refusal_label) {
        _refusal_label->clear();
        _refusal_label->hide();
    }
}

QString KeyCaptureDialog::refusal_text() const {
    return _refusal_label ? _refusal_label->text() : QString();
}

void KeyCaptureDialog::_take_captured(const QString& combo) {
    if (combo.isEmpty()) return;
    // A binding the key poller cannot watch would never fire: refuse it and say so.
    if (!hotkey_can_fire(combo)) {
        _refusal_label->setText(
            QStringLiteral("%1 키는 감지할 수 없는 키라서 사용할 수 없습니다.").arg(combo));
        _refusal_label->show();
        return;
    }
    // The key being edited already holds its clash: nothing new to ask.
    if (combo != _initial) {
        const QString question = _clash_question(combo);
        if (!question.isEmpty() && !_confirm_clash(question)) return;
    }
    set_value(combo);
    _captured = true;
}

QString KeyCaptureDialog::_clash_question(const QString& combo) const {
    const QString key = split_hotkey(combo).key;
    for (const Clash& c : _clashes) {
        if (c.any_modifiers ? key == c.key : combo == c.key)
            return QStringLiteral("%1 는 %2(%3)와 겹칩니다.\n그래도 이 키로 설정할까요?")
                .arg(combo, c.role, c.key);
    }
    return {};
}

bool KeyCaptureDialog::_confirm_clash(const QString& question) {
    _warning_open = true;
    // "No" is the default: a second Enter by habit binds nothing.
    const auto answer = QMessageBox::question(this, QStringLiteral("키 충돌"), question,
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    _warning_open = false;
    return answer == QMessageBox::Yes;
}

void KeyCaptureDialog::capture_wheel_combo(const QString& combo) {
    if (!isVisible()) return;
    _take_captured(normalize_hotkey_string(combo));
}

void KeyCaptureDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    _install_filter();
    _WHEEL_CAPTURE_DIALOG = this;
    activateWindow();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void KeyCaptureDialog::closeEvent(QCloseEvent* event) {
    _release();
    QDialog::closeEvent(event);
}

void KeyCaptureDialog::done(int result) {
    _release();
    QDialog::done(result);
}

void KeyCaptureDialog::_install_filter() {
    if (_installed || !qApp) return;
    qApp->installEventFilter(this);
    _installed = true;
}

void KeyCaptureDialog::_release() {
    if (_installed && qApp) qApp->removeEventFilter(this);
    _installed = false;
    if (_WHEEL_CAPTURE_DIALOG.data() == this) _WHEEL_CAPTURE_DIALOG.clear();
}

bool KeyCaptureDialog::eventFilter(QObject* watched, QEvent* event) {
    // The reserved-key warning is modal on top of us: its own keys must reach it.
    if (!isVisible() || _warning_open) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::Wheel) return _handle_wheel(event);
    if (event->type() == QEvent::KeyPress) return _handle_key_press(event);
    return QDialog::eventFilter(watched, event);
}

bool KeyCaptureDialog::_handle_wheel(QEvent* event) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    const int dy = wheel->angleDelta().y();
    if (dy == 0) return true;
    _take_captured(captured_wheel_combo(dy, wheel_modifiers(wheel->modifiers())));
    return true;
}

bool KeyCaptureDialog::_handle_key_press(QEvent* event) {
    const auto* key_event = static_cast<QKeyEvent*>(event);
    const int key = key_event->key();
    switch (key) {
        case Qt::Key_Escape:
            reject();
            return true;
        case Qt::Key_Backspace:
            set_value(QString());
            return true;
        case Qt::Key_Control:
        case Qt::Key_Shift:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
            return true;
        case Qt::Key_CapsLock:
            _warn_reserved_capslock();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Held down, Enter repeats: only a fresh press confirms or asks.
            if (key_event->isAutoRepeat()) return true;
            // Enter confirms what was captured, as Esc cancels. Pressed with
            // nothing captured yet, the player means Enter itself.
            if (_captured && !_value.isEmpty()) {
                accept();
                return true;
            }
            break;
        default:
            break;
    }
    _take_captured(captured_key_combo(key, key_event->modifiers(), key_event->text()));
    return true;
}

void KeyCaptureDialog::_warn_reserved_capslock() {
    _warning_open = true;
    QMessageBox::warning(
        this, QStringLiteral("예약 키"),
        QStringLiteral("CapsLock은 상태창 추적 토글 전용 키라서 사용할 수 없습니다."));
    _warning_open = false;
}

}  // namespace velmora
