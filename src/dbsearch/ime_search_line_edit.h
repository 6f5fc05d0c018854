#pragma once

#include <QLineEdit>
#include <QString>

namespace velmora {

// A search field that reports the text with the syllable the input method is
// still composing, so a list can follow every keystroke of a Korean word.
class ImeSearchLineEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit ImeSearchLineEdit(QWidget* parent = nullptr);

    // The committed text followed by the current composition text.
    QString current_search_text() const;

  signals:
    void searchTextChanged(const QString& text);

  protected:
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void _schedule_emit();

    QString _preedit;
};

}  // namespace velmora
