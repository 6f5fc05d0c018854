#pragma once

#include <QDialog>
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
    // Takes a captured combination as the value, or refuses one that cannot fire.
    void _take_captured(const QString& combo);
    void _install_filter();
    void _release();
    bool _handle_wheel(QEvent* event);
    bool _handle_key_press(QEvent* event);

    QString _value;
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
