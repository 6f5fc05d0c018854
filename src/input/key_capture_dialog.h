#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class QLabel;

namespace velmora {

// Lets the player set a key combination by pressing it, or by turning the
// wheel with modifiers held. While shown it takes every key press and wheel
// event of the whole application.
class KeyCaptureDialog : public QDialog {
    Q_OBJECT
  public:
    explicit KeyCaptureDialog(QWidget* parent = nullptr, const QString& initial_text = QString());
    ~KeyCaptureDialog() override;

    // The captured combination, normalised ("" when cleared).
    QString value() const { return _value; }
    void set_value(const QString& text);
    // Why the last pressed key was refused ("" when it was not).
    QString refusal_text() const;
    // A key that already has another role (role: "상태창 고정/해제 키"); taking
    // it is asked once, naming the clash. The chat key Enter is always one.
    void add_clash(const QString& key, const QString& role);

    void done(int result) override;

  public slots:
    // A wheel combination turned anywhere on the screen.
    void capture_wheel_combo(const QString& combo);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void _warn_reserved_capslock();
    // The question for a combination that clashes with another key's role, or "".
    QString _clash_question(const QString& combo) const;
    bool _confirm_clash(const QString& question);
    // Takes a captured combination as the value, or refuses one that cannot fire.
    void _take_captured(const QString& combo);
    void _install_filter();
    void _release();
    bool _handle_wheel(QEvent* event);
    bool _handle_key_press(QEvent* event);

    struct Clash {
        QString key;  // normalised
        QString role;
        bool any_modifiers = false;  // the role ignores modifiers, as the chat key does
    };

    QString _value;
    QString _initial;
    QList<Clash> _clashes;
    // A key was taken since the dialog opened; from then on Enter confirms it.
    bool _captured = false;
    bool _installed = false;
    bool _warning_open = false;
    QLabel* _value_label = nullptr;
    QLabel* _refusal_label = nullptr;
};

// The capture dialog currently shown, or null.
extern QPointer<KeyCaptureDialog> _WHEEL_CAPTURE_DIALOG;

// Queues the combination on the shown capture dialog and returns true; false
// when no capture dialog is registered and visible.
bool wheel_capture_notify(const QString& combo);

}  // namespace velmora
