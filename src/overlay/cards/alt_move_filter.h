#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

namespace velmora {

// Application-wide filter: a left drag with Alt or Ctrl held anywhere on the
// view window moves the window, and never reaches the cards underneath.
// The view window installs it with qApp->installEventFilter(filter).
class _AltMoveFilter : public QObject {
    Q_OBJECT
  public:
    explicit _AltMoveFilter(QWidget* overlay);

    bool eventFilter(QObject* watched, QEvent* event) override;

    bool _active = false;
    QPoint _offset;
    Qt::KeyboardModifier _hold_mod = Qt::AltModifier;

  private:
    bool filter(QObject* watched, QEvent* event);

    QPointer<QWidget> overlay_;
};

}  // namespace velmora
