#pragma once

#include <QFont>
#include <QPushButton>

namespace velmora {

// The key button of a hotkey-timer row. Many bindings ("Shift+WheelUp") are
// wider than the button: the whole binding is drawn in a smaller or condensed
// font where one lets it fit, else elided at the right. The tooltip always
// holds it whole, and text() stays the binding (screen readers, tests).
class KeyBindingButton : public QPushButton {
    Q_OBJECT
  public:
    // Below these the binding is no longer comfortable to read: it is elided instead.
    static constexpr int MIN_PIXEL_SIZE = 8;
    static constexpr int MIN_STRETCH = 75;

    explicit KeyBindingButton(const QString& binding, QWidget* parent = nullptr);

    void set_binding(const QString& binding);

    struct Label {
        QFont font;
        QString text;
    };
    // What the button draws: the largest font size (then the least condensing)
    // at which the binding fits the label area.
    Label fitted_label() const;
    // The area the style leaves for the label inside the frame and padding.
    QRect label_rect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace velmora
