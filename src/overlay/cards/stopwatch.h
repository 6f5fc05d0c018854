#pragma once

#include <QWidget>

#include "overlay/cards/seam_elapsed_timer.h"

class QMenu;
class QTimer;

namespace velmora {

// Counts whole seconds up; a left press starts or stops it. The view window
// creates it once and keeps it across layout rebuilds; the global pause uses
// stop_run() / start_run() (or the fields) to freeze and restore it.
class Stopwatch : public QWidget {
    Q_OBJECT
  public:
    explicit Stopwatch(QWidget* parent = nullptr);

    int elapsed = 0;
    bool running = false;
    int _base_elapsed = 0;
    SeamElapsedTimer _clock;
    QTimer* timer = nullptr;  // 200 ms while running
    int tile = 74;
    bool _hover = false;
    bool _pressed = false;
    QMenu* menu = nullptr;

    void update_geometry();
    void reset();
    static QString fmt_elapsed(int seconds);
    void tick();
    // "시간 변경": asks for a new time with the count held while the dialog is open.
    void change_elapsed();
    // Applies an accepted dialog text; false when it is no time (nothing changes).
    bool apply_elapsed_text(const QString& text);
    void open_overlay_settings();

    // Stops a run, keeping the whole seconds measured (the fraction is dropped).
    void stop_run();
    // Starts a run from the shown seconds.
    void start_run();
    // A player's start or stop; under the global pause it takes effect at the resume.
    void set_running(bool on);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The menu opens on the press; the context event must not reach the view window.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

}  // namespace velmora
