#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/app_style.h"
#include "input/captured_key_name.h"
#include "base/hotkey_string.h"
#include "input/key_capture_dialog.h"
#include "key_desktop.h"

using namespace velmora;
using velmora::testing::ScopedKeyDesktop;

namespace {

constexpr int VK_SHIFT = 0x10, VK_CTRL = 0x11;

void press(QWidget* target, int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
    QKeyEvent event(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &event);
}

void wheel(QWidget* target, int dy, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPointF pos(10, 10);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, dy), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

QString shown_value(const KeyCaptureDialog& dialog) {
    return dialog.findChild<QLabel*>("captured_value")->text();
}

void press_enter(QWidget* target, Qt::KeyboardModifiers mods = Qt::NoModifier,
                 bool auto_repeat = false) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, mods, "\r", auto_repeat);
    QApplication::sendEvent(target, &event);
}

// Answers the next message box with one button and keeps what it said. A box
// that never comes leaves `asked` empty, so a missing question fails the test
// instead of hanging it.
struct NextBox {
    QStringList asked;  // "title|text" of each box answered
    QObject alive;      // an answer not yet given dies with the test
    void answer(QMessageBox::StandardButton button) {
        QTimer::singleShot(0, &alive, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            asked << box->windowTitle() + "|" + box->text();
            if (QAbstractButton* b = box->button(button))
                b->click();
            else
                box->reject();
        });
    }
};

const QString CHAT_CLASH =
    QStringLiteral("키 충돌|%1 는 채팅 키(Enter)와 겹칩니다.\n그래도 이 키로 설정할까요?");

}  // namespace

class TestKeyCaptureDialog : public QObject {
    Q_OBJECT
  private slots:
    // The program runs under its dark application style; so do these dialogs.
    void initTestCase() { qApp->setStyleSheet(APP_STYLE_SHEET); }
    void cleanup() { QVERIFY(_WHEEL_CAPTURE_DIALOG.isNull()); }

    void layout_and_texts() {
        KeyCaptureDialog dialog(nullptr, " alt + z ");
        QCOMPARE(dialog.windowTitle(), QString("키 변경"));
        QCOMPARE(dialog.size(), QSize(360, 140));
        QCOMPARE(dialog.value(), QString("Alt+Z"));
        QCOMPARE(shown_value(dialog), QString("Alt+Z"));
        const auto labels = dialog.findChildren<QLabel*>();
        QCOMPARE(labels.first()->text(), QString("원하는 키를 누르세요 (예: Alt+Z, Ctrl+Alt+F3)\n"
                                                 "Enter=확인, Esc=취소, Backspace=지우기"));
        QVERIFY(labels.first()->wordWrap());
        QCOMPARE(dialog.findChild<QLabel*>("captured_value")->styleSheet(),
                 QString("font-size: 14px; font-weight: 600;"));
        const auto buttons = dialog.findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons[0]->text(), QString("OK"));
        QCOMPARE(buttons[1]->text(), QString("Cancel"));
        for (auto* b : buttons) QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        QCOMPARE(dialog.focusPolicy(), Qt::StrongFocus);
        KeyCaptureDialog empty(nullptr);
        QCOMPARE(shown_value(empty), QString("(미설정)"));
    }

    void key_press_names_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const int ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier,
                  meta = Qt::MetaModifier, pad = Qt::KeypadModifier;
        QTest::newRow("Ctrl+Alt+F3") << int(Qt::Key_F3) << (ctrl | alt) << ""
                                     << "Ctrl+Alt+F3";
        QTest::newRow("Shift+A by text") << int(Qt::Key_A) << shift << "A"
                                         << "Shift+A";
        QTest::newRow("Ctrl+A by key code") << int(Qt::Key_A) << ctrl << "\x01"
                                            << "Ctrl+A";
        QTest::newRow("Alt+1") << int(Qt::Key_1) << alt << "1"
                               << "Alt+1";
        QTest::newRow("plain letter") << int(Qt::Key_J) << 0 << "j"
                                      << "J";
        QTest::newRow("Win+Z") << int(Qt::Key_Z) << meta << "z"
                               << "Win+Z";
        QTest::newRow("keypad 5") << int(Qt::Key_5) << pad << "5"
                                  << "Num5";
        QTest::newRow("keypad plus with Alt") << int(Qt::Key_Plus) << (alt | pad) << "+"
                                              << "Alt+Num+";
        QTest::newRow("keypad comma") << int(Qt::Key_Comma) << pad << ","
                                      << "Num.";
        QTest::newRow("keypad slash") << int(Qt::Key_Slash) << pad << "/"
                                      << "Num/";
        QTest::newRow("keypad arrow") << int(Qt::Key_Left) << pad << ""
                                      << "Left";
        QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << ctrl << " "
                                    << "Ctrl+Space";
        QTest::newRow("PageDown") << int(Qt::Key_PageDown) << 0 << ""
                                  << "PageDown";
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << shift << ""
                                   << "Shift+Tab";
        QTest::newRow("Ctrl+semicolon") << int(Qt::Key_Semicolon) << ctrl << ";"
                                        << "Ctrl+;";
        QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << ctrl << ""
                                     << "Ctrl+Insert";
        QTest::newRow("Pause by key code") << int(Qt::Key_Pause) << 0 << ""
                                           << "Pause";
        QTest::newRow("Print is the table's PrintScreen") << int(Qt::Key_Print) << 0 << ""
                                                         << "PrintScreen";
        QTest::newRow("Menu is the table's Apps") << int(Qt::Key_Menu) << ctrl << ""
                                                  << "Ctrl+Apps";
        QTest::newRow("plus cannot be written: unchanged") << int(Qt::Key_Plus) << shift << "+"
                                                           << "Alt+Z";
        QTest::newRow("nothing usable: unchanged") << int(Qt::Key_unknown) << 0 << ""
                                                   << "Alt+Z";
    }
    // Keys the key poller can never see: the dialog names them, refuses them
    // with a message and keeps the value it had, so no binding that can never
    // fire is stored.
    void keys_that_cannot_fire_are_refused_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        const int shift = Qt::ShiftModifier, alt = Qt::AltModifier, pad = Qt::KeypadModifier;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << pad << "\r" << "Numenter";
        QTest::newRow("F13") << int(Qt::Key_F13) << 0 << "" << "F13";
        QTest::newRow("F35 with Alt") << int(Qt::Key_F35) << alt << "" << "Alt+F35";
        QTest::newRow("shifted symbol") << int(Qt::Key_Exclam) << shift << "!" << "Shift+!";
        QTest::newRow("text through an input method") << 0 << 0 << "ㅎ" << "ㅎ";
        QTest::newRow("left Windows key") << int(Qt::Key_Super_L) << 0 << "" << "";
    }
    void keys_that_cannot_fire_are_refused() {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(QString, text);
        QFETCH(QString, name);
        const QString combo = captured_key_combo(key, Qt::KeyboardModifiers(mods), text);
        if (!name.isEmpty()) QCOMPARE(combo, name);
        QVERIFY2(!hotkey_can_fire(combo), qPrintable(combo));
        KeyCaptureDialog dialog(nullptr, "Alt+Z");
        dialog.show();
        press(&dialog, key, Qt::KeyboardModifiers(mods), text);
        QCOMPARE(dialog.value(), QString("Alt+Z"));
        QCOMPARE(shown_value(dialog), QString("Alt+Z"));
        if (!combo.isEmpty()) {
            QCOMPARE(dialog.refusal_text(),
                     QString("%1 키는 감지할 수 없는 키라서 사용할 수 없습니다.").arg(combo));
            QVERIFY(dialog.findChild<QLabel*>("refusal_message")->isVisible());
        }
        // The next usable key is taken and the message goes.
        press(&dialog, Qt::Key_F6, Qt::NoModifier);
        QCOMPARE(dialog.value(), QString("F6"));
        QVERIFY(dialog.refusal_text().isEmpty());
        dialog.reject();
    }

    void bindings_that_can_fire() {
        const std::pair<const char*, bool> cases[] = {
            {"Alt+J", true},        {"Ctrl+Alt+F3", true}, {"Num+", true},   {"Alt+Num+", true},
            {"PrintScreen", true},  {"Apps", true},        {"Pause", true},  {"Alt+WheelUp", true},
            {"WheelDown", true},    {"Shift+;", true},     {"F12", true},    {"F13", false},
            {"Numenter", false},    {"Print", false},      {"Menu", false},  {"LWin", false},
            {"Shift+!", false},     {"Ctrl", false},       {"", false},      {"ㅎ", false}};
        for (const auto& [binding, fires] : cases)
            QVERIFY2(hotkey_can_fire(QString::fromUtf8(binding)) == fires, binding);
    }

    void key_press_names() {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        KeyCaptureDialog dialog(nullptr, "Alt+Z");
        dialog.show();
        press(&dialog, key, Qt::KeyboardModifiers(mods), text);
        QCOMPARE(dialog.value(), expected);
        QCOMPARE(shown_value(dialog), expected);
        dialog.reject();
    }

    void captures_presses_aimed_at_any_widget() {
        QLineEdit elsewhere;
        elsewhere.show();
        KeyCaptureDialog dialog(nullptr);
        dialog.show();
        press(&elsewhere, Qt::Key_Q, Qt::AltModifier, "q");
        QCOMPARE(dialog.value(), QString("Alt+Q"));
        QVERIFY(elsewhere.text().isEmpty());
        // A press meant for the OK button never clicks it.
        press(dialog.findChildren<QPushButton*>().first(), Qt::Key_Space, Qt::NoModifier, " ");
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.value(), QString("Space"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Once closed, the application's keys are its own again.
        QTest::keyClicks(&elsewhere, "ab");
        QCOMPARE(elsewhere.text(), QString("ab"));
    }

    void escape_backspace_and_lone_modifiers() {
        KeyCaptureDialog dialog(nullptr, "F5");
        dialog.show();
        press(&dialog, Qt::Key_Shift, Qt::ShiftModifier);
        press(&dialog, Qt::Key_Control, Qt::ControlModifier);
        QCOMPARE(dialog.value(), QString("F5"));
        press(&dialog, Qt::Key_Backspace, Qt::NoModifier, "\b");
        QCOMPARE(dialog.value(), QString());
        QCOMPARE(shown_value(dialog), QString("(미설정)"));
        QVERIFY(dialog.isVisible());
        press(&dialog, Qt::Key_Escape, Qt::NoModifier, "\x1b");
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void capslock_is_refused_with_a_warning() {
        KeyCaptureDialog dialog(nullptr, "F5");
        dialog.show();
        QString title, text;
        bool capture_dialog_still_open = false;
        bool box_closed_by_escape = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            const QString dir = QStringLiteral(VELMORA_SCREENSHOT_DIR);
            QDir().mkpath(dir);
            box->grab().save(dir + "/key_capture_capslock_warning.png");
            // Escape belongs to the warning box, not to the capture dialog behind it.
            QTest::keyClick(box, Qt::Key_Escape);
            capture_dialog_still_open = dialog.isVisible();
            box_closed_by_escape = !box->isVisible();
            if (box->isVisible()) box->reject();  // fail below instead of hanging here
        });
        press(&dialog, Qt::Key_CapsLock, Qt::NoModifier);
        QCOMPARE(title, QString("예약 키"));
        QCOMPARE(text, QString("CapsLock은 상태창 추적 토글 전용 키라서 사용할 수 없습니다."));
        QVERIFY(box_closed_by_escape);
        QVERIFY(capture_dialog_still_open);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.value(), QString("F5"));
        press(&dialog, Qt::Key_G, Qt::NoModifier, "g");
        QCOMPARE(dialog.value(), QString("G"));
        dialog.reject();
    }

    // Enter confirms what the player captured, as Esc cancels: it is never
    // stored as the key it confirms.
    void enter_confirms_the_captured_key_data() {
        QTest::addColumn<int>("enter_mods");
        QTest::addColumn<bool>("keypad");
        QTest::newRow("Enter") << 0 << false;
        QTest::newRow("Enter with Alt still held") << int(Qt::AltModifier) << false;
        QTest::newRow("keypad Enter") << int(Qt::KeypadModifier) << true;
    }
    void enter_confirms_the_captured_key() {
        QFETCH(int, enter_mods);
        QFETCH(bool, keypad);
        KeyCaptureDialog dialog(nullptr, "F5");
        dialog.show();
        press(&dialog, Qt::Key_1, Qt::AltModifier, "1");
        QCOMPARE(dialog.value(), QString("Alt+1"));
        NextBox box;
        box.answer(QMessageBox::No);  // there must be nothing to answer
        press(&dialog, keypad ? Qt::Key_Enter : Qt::Key_Return, Qt::KeyboardModifiers(enter_mods),
              "\r");
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.value(), QString("Alt+1"));
        QCoreApplication::processEvents();
        QCOMPARE(box.asked, QStringList());
    }

    void enter_confirms_a_wheel_combination() {
        KeyCaptureDialog dialog(nullptr, "F5");
        dialog.show();
        wheel(&dialog, 120, Qt::ShiftModifier);
        press_enter(&dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.value(), QString("Shift+WheelUp"));
    }

    // With nothing captured yet, or the value cleared, Enter is the key the
    // player wants: asked once, naming the clash with the chat key.
    void enter_itself_is_bound_after_one_question_data() {
        QTest::addColumn<bool>("clear_first");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QString>("combo");
        QTest::newRow("first key") << false << 0 << "Enter";
        QTest::newRow("after Backspace") << true << 0 << "Enter";
        QTest::newRow("with Ctrl") << false << int(Qt::ControlModifier) << "Ctrl+Enter";
    }
    void enter_itself_is_bound_after_one_question() {
        QFETCH(bool, clear_first);
        QFETCH(int, mods);
        QFETCH(QString, combo);
        QCOMPARE(captured_key_combo(Qt::Key_Return, Qt::KeyboardModifiers(mods), "\r"), combo);
        KeyCaptureDialog dialog(nullptr, "F5");
        dialog.show();
        if (clear_first) {
            press(&dialog, Qt::Key_G, Qt::NoModifier, "g");
            press(&dialog, Qt::Key_Backspace, Qt::NoModifier, "\b");
        }
        NextBox box;
        box.answer(QMessageBox::Yes);
        press_enter(&dialog, Qt::KeyboardModifiers(mods));
        QCOMPARE(box.asked, QStringList{CHAT_CLASH.arg(combo)});
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.value(), combo);
        QCOMPARE(shown_value(dialog), combo);
        // Taken: the next Enter confirms it without asking again.
        box.answer(QMessageBox::No);
        press_enter(&dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.value(), combo);
        QCoreApplication::processEvents();
        QCOMPARE(box.asked, QStringList{CHAT_CLASH.arg(combo)});
    }

    void declining_the_question_keeps_the_value() {
        KeyCaptureDialog dialog(nullptr, "F5");
        dialog.show();
        NextBox box;
        box.answer(QMessageBox::No);
        press_enter(&dialog);
        QCOMPARE(box.asked, QStringList{CHAT_CLASH.arg("Enter")});
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.value(), QString("F5"));
        // Asked again on the next try, and Esc still cancels.
        box.answer(QMessageBox::No);
        press_enter(&dialog);
        QCOMPARE(box.asked.size(), 2);
        press(&dialog, Qt::Key_Escape, Qt::NoModifier, "\x1b");
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void held_enter_neither_confirms_nor_asks() {
        KeyCaptureDialog dialog(nullptr, "F5");
        dialog.show();
        NextBox box;
        box.answer(QMessageBox::Yes);
        press_enter(&dialog, Qt::NoModifier, /*auto_repeat=*/true);
        QCoreApplication::processEvents();
        QCOMPARE(box.asked, QStringList());
        QCOMPARE(dialog.value(), QString("F5"));
        press(&dialog, Qt::Key_J, Qt::NoModifier, "j");
        press_enter(&dialog, Qt::NoModifier, /*auto_repeat=*/true);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.value(), QString("J"));
        dialog.reject();
    }

    // A key bound to Enter on purpose before: opening it again asks nothing new.
    void the_edited_key_is_no_clash_with_itself() {
        KeyCaptureDialog dialog(nullptr, "Enter");
        dialog.show();
        NextBox box;
        box.answer(QMessageBox::No);
        press_enter(&dialog);
        QCOMPARE(dialog.value(), QString("Enter"));
        press_enter(&dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCoreApplication::processEvents();
        QCOMPARE(box.asked, QStringList());
    }

    // A caller names keys with another role; only that exact combination clashes.
    void a_clash_named_by_the_caller_is_asked() {
        KeyCaptureDialog dialog(nullptr, "Pause");
        dialog.add_clash("f8", QStringLiteral("상태창 고정/해제 키"));
        dialog.show();
        NextBox box;
        box.answer(QMessageBox::No);
        press(&dialog, Qt::Key_F8, Qt::ControlModifier);
        QCOMPARE(dialog.value(), QString("Ctrl+F8"));
        QCoreApplication::processEvents();
        QCOMPARE(box.asked, QStringList());
        box.answer(QMessageBox::Yes);
        press(&dialog, Qt::Key_F8, Qt::NoModifier);
        QCOMPARE(
            box.asked,
            QStringList{
                "키 충돌|F8 는 상태창 고정/해제 키(F8)와 겹칩니다.\n그래도 이 키로 설정할까요?"});
        QCOMPARE(dialog.value(), QString("F8"));
        dialog.reject();
    }

    void clash_question_screenshot() {
        KeyCaptureDialog dialog(nullptr, "F5");
        dialog.show();
        bool saved = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            const QString dir = QStringLiteral(VELMORA_SCREENSHOT_DIR);
            QDir().mkpath(dir);
            saved = box->grab().save(dir + "/key_capture_enter_question.png");
            box->button(QMessageBox::No)->click();
        });
        press_enter(&dialog);
        QVERIFY(saved);
        dialog.reject();
    }

    void wheel_with_modifier_flags() {
        QLabel elsewhere("elsewhere");
        elsewhere.show();
        KeyCaptureDialog dialog(nullptr, "F5");
        dialog.show();
        wheel(&elsewhere, 0, Qt::AltModifier);
        QCOMPARE(dialog.value(), QString("F5"));
        wheel(&elsewhere, 120, Qt::AltModifier);
        QCOMPARE(dialog.value(), QString("Alt+WheelUp"));
        wheel(&dialog, -120, Qt::ControlModifier | Qt::MetaModifier);
        QCOMPARE(dialog.value(), QString("Ctrl+Win+WheelDown"));
        wheel(&dialog, -120);
        QCOMPARE(dialog.value(), QString("WheelDown"));
        dialog.reject();
    }

    void wheel_modifiers_from_key_state_where_readable() {
        ScopedKeyDesktop keys;
        keys.hold({VK_CTRL, VK_SHIFT});
        KeyCaptureDialog dialog(nullptr);
        dialog.show();
        wheel(&dialog, 120, Qt::AltModifier);  // the physical state wins over the flags
        QCOMPARE(dialog.value(), QString("Ctrl+Shift+WheelUp"));
        dialog.reject();
    }

    void wheel_combinations_from_the_raw_hook() {
        QVERIFY(!wheel_capture_notify("Alt+WheelUp"));
        {
            KeyCaptureDialog dialog(nullptr, "F5");
            QVERIFY(!wheel_capture_notify("Alt+WheelUp"));  // not shown yet
            dialog.capture_wheel_combo("Alt+WheelUp");
            QCOMPARE(dialog.value(), QString("F5"));  // hidden: ignored
            dialog.show();
            QCOMPARE(_WHEEL_CAPTURE_DIALOG.data(), &dialog);
            QVERIFY(wheel_capture_notify("shift + wheelup"));
            QCOMPARE(dialog.value(), QString("F5"));  // queued, not yet run
            QCoreApplication::processEvents();
            QCOMPARE(dialog.value(), QString("Shift+WheelUp"));
            QVERIFY(wheel_capture_notify(""));
            QCoreApplication::processEvents();
            QCOMPARE(dialog.value(), QString("Shift+WheelUp"));
            dialog.close();
            QVERIFY(_WHEEL_CAPTURE_DIALOG.isNull());
            QVERIFY(!wheel_capture_notify("Alt+WheelUp"));
            dialog.show();
            QVERIFY(wheel_capture_notify("WheelDown"));
        }
        // Destroyed while registered: nothing dangles.
        QVERIFY(_WHEEL_CAPTURE_DIALOG.isNull());
        QVERIFY(!wheel_capture_notify("Alt+WheelUp"));
        QCoreApplication::processEvents();
    }

    void screenshot() {
        KeyCaptureDialog dialog(nullptr, "Ctrl+Alt+F3");
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QString dir = QStringLiteral(VELMORA_SCREENSHOT_DIR);
        QDir().mkpath(dir);
        QVERIFY(dialog.grab().save(dir + "/key_capture_dialog.png"));
        dialog.set_value("");
        QVERIFY(dialog.grab().save(dir + "/key_capture_dialog_unset.png"));
        dialog.reject();
    }
};

QTEST_MAIN(TestKeyCaptureDialog)
#include "test_key_capture_dialog.moc"
