/*
 * Counts up by adding the whole seconds of a monotonic clock to a stored base. The 200 ms timer
 * only samples that clock, so a late tick delays the display but loses no time. Presses and the
 * time dialog go through set_running, which asks the host first, while start_run and stop_run
 * switch the count directly. Between runs elapsed and _base_elapsed hold the same value, and each
 * new run builds on it.
 */
#include "overlay/cards/stopwatch.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "overlay/cards/view_menu.h"
#include "overlay/cards/card_host.h"
#include "overlay/cards/view_scale.h"
#include "widgets/time_edit_dialog.h"
#include "widgets/time_text.h"

namespace velmora {

Stopwatch::Stopwatch(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    tile = vget(QStringLiteral("view_tile"), 74);
    setFixedSize(tile, tile);

    timer = new QTimer(this);
    timer->setInterval(200);
    connect(timer, &QTimer::timeout, this, &Stopwatch::tick);

    menu = new QMenu(this);
    style_view_menu(menu);
    connect(menu->addAction(QStringLiteral("시간 변경")), &QAction::triggered, this,
            &Stopwatch::change_elapsed);
    connect(menu->addAction(QStringLiteral("초기화")), &QAction::triggered, this,
            &Stopwatch::reset);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("설정창 열기")), &QAction::triggered, this,
            &Stopwatch::open_overlay_settings);
}

void Stopwatch::update_geometry() {
    tile = vget(QStringLiteral("view_tile"), 74);
    setFixedSize(tile, tile);
    update();
}

void Stopwatch::reset() {
    elapsed = 0;
    _base_elapsed = 0;
    _clock.invalidate();
    running = false;
    timer->stop();
    card_request_run(this, false);  // a reset made during the pause stays stopped
    update();
}

void Stopwatch::set_running(bool on) {
    if (card_request_run(this, on)) {
        // Starting again during a run would restart the clock and drop the fraction of a second
        // already measured.
        if (!running) start_run();
    } else if (running) {
        stop_run();
    }
    update();
}

QString Stopwatch::fmt_elapsed(int seconds) { return fmt_hms(seconds); }

void Stopwatch::tick() {
    if (!running) return;
    // With a base of 65 and 2900 ms on the clock this gives 67. The base stays fixed during the
    // run, so ticks don't add up errors.
    const int sum = _base_elapsed + static_cast<int>(_clock.elapsed() / 1000);
    // About five ticks fall in each second, and only the one that sees a new second repaints.
    if (sum != elapsed) {
        elapsed = sum;
        update();
    }
}

void Stopwatch::stop_run() {
    // The clock has to be read before invalidate, after which it reports 0. A base of 10 and 3700
    // ms become 13.
    if (running) _base_elapsed += static_cast<int>(_clock.elapsed() / 1000);
    elapsed = _base_elapsed;
    _clock.invalidate();
    running = false;
    timer->stop();
    update();
}

void Stopwatch::start_run() {
    running = true;
    _base_elapsed = elapsed;
    _clock.start();
    timer->start(200);
    update();
}

void Stopwatch::open_overlay_settings() { open_host_settings(this); }

void Stopwatch::change_elapsed() {
    // Taken before the dialog opens, since stop_run clears running. A cancelled dialog also
    // resumes, from the seconds held.
    const bool was_running = running;
    if (was_running) stop_run();
    TimeEditDialog dlg(this, QStringLiteral("시간 변경"), fmt_elapsed(elapsed));
    if (dlg.exec() == QDialog::Accepted) apply_elapsed_text(dlg.value_text());
    // A pause that began while the dialog was open holds the run until the resume.
    if (was_running) set_running(true);
    update();
}

bool Stopwatch::apply_elapsed_text(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    qint64 values[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const qint64 v = parts[i].trimmed().toLongLong(&ok);
        // Nothing is stored until all parts have parsed, so a bad one leaves the shown time
        // untouched.
        if (!ok) return false;
        if (i < 3) values[i] = v;
    }
    qint64 total = 0;
    if (parts.size() == 3)
        total = values[0] * 3600 + values[1] * 60 + values[2];
    else if (parts.size() == 2)
        total = values[0] * 60 + values[1];
    // Negative totals become 0, and large ones are capped before the cast so that they fit an int.
    total = std::clamp<qint64>(total, 0, std::numeric_limits<int>::max());
    elapsed = static_cast<int>(total);
    // The base must follow, or the next stop_run would put the old time back.
    _base_elapsed = elapsed;
    update();
    return true;
}

void Stopwatch::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        _pressed = true;
        update();
        // Toggles the state the card will resume with: during the global pause running is false,
        // so a second press there must take back the first.
        set_running(!card_effective_running(this, running));
        e->accept();
        return;
    }
    if (e->button() == Qt::RightButton) {
        e->accept();
        menu->exec(QCursor::pos());
        return;
    }
    QWidget::mousePressEvent(e);
}

void Stopwatch::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }

void Stopwatch::mouseReleaseEvent(QMouseEvent* e) {
    if (_pressed) {
        _pressed = false;
        update();
    }
    // Left unaccepted so that Qt offers the release to the parent widget.
    e->ignore();
}

void Stopwatch::enterEvent(QEnterEvent* e) {
    _hover = true;
    update();
    QWidget::enterEvent(e);
}

void Stopwatch::leaveEvent(QEvent* e) {
    _hover = false;
    _pressed = false;
    update();
    QWidget::leaveEvent(e);
}

}  // namespace velmora
