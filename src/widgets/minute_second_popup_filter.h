#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QLineEdit;

namespace velmora {

// Opens MinuteSecondDialog when the user left-clicks a time field of a settings
// row; on accept the field takes the new value and apply_cb runs. Owned by the
// line edit; the caller installs it: edit->installEventFilter(filter).
class _MinuteSecondPopupFilter : public QObject {
    Q_OBJECT
  public:
    _MinuteSecondPopupFilter(QLineEdit* line_edit, std::function<void()> apply_cb,
                             const QString& title);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QLineEdit> edit_;
    std::function<void()> apply_cb_;
    QString title_;
};

}  // namespace velmora
