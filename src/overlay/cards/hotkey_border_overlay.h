#pragma once

#include <QRegion>
#include <QString>
#include <QWidget>

class QTimer;

namespace velmora {

// A pulsing border over the whole view window: orange during the global pause,
// light blue in chat mode. Mouse-transparent; the view window keeps it sized
// to its rectangle and raised above the cards.
class HotkeyBorderOverlay : public QWidget {
    Q_OBJECT
  public:
    explicit HotkeyBorderOverlay(QWidget* overlay);

    // "none", "pause" or "chat" (trimmed, any case); anything else is "none".
    void set_mode(const QString& mode);
    QString mode() const { return _mode; }
    // One 40 ms pulse step.
    void pulse_step();
    // Where the border is drawn; a pulse step repaints only this.
    QRegion border_band() const;

    QString _mode = QStringLiteral("none");
    int _pulse_alpha = 60;
    int _pulse_dir = 1;
    int _pulse_alpha_min = 60;
    int _pulse_alpha_max = 255;
    QTimer* _pulse_timer = nullptr;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace velmora
