#include "overlay/cards/hotkey_border_overlay.h"

#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <algorithm>

#include "config/config_owner.h"

namespace velmora {

HotkeyBorderOverlay::HotkeyBorderOverlay(QWidget* overlay) : QWidget(overlay) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    _pulse_timer = new QTimer(this);
    _pulse_timer->setInterval(40);
    connect(_pulse_timer, &QTimer::timeout, this, &HotkeyBorderOverlay::pulse_step);
    if (config().model().hotkeys.global_paused) set_mode(QStringLiteral("pause"));
}

void HotkeyBorderOverlay::set_mode(const QString& mode) {
    QString m = mode.trimmed().toLower();
    if (m != QLatin1String("pause") && m != QLatin1String("chat")) m = QStringLiteral("none");
    _mode = m;
    if (m != QLatin1String("none")) {
        if (!_pulse_timer->isActive()) {
            _pulse_alpha = _pulse_alpha_min;
            _pulse_dir = 1;
            _pulse_timer->start();
        }
    } else {
        _pulse_timer->stop();
        _pulse_alpha = _pulse_alpha_min;
        _pulse_dir = 1;
    }
    update(border_band());
}

QRegion HotkeyBorderOverlay::border_band() const {
    // The widest stroke (5 px around 2.5 px in) ends 5 px in; one more for
    // antialiasing.
    constexpr int BAND = 6;
    const QRect r = rect();
    return QRegion(r).subtracted(QRegion(r.adjusted(BAND, BAND, -BAND, -BAND)));
}

void HotkeyBorderOverlay::pulse_step() {
    _pulse_alpha += 12 * _pulse_dir;
    if (_pulse_alpha >= _pulse_alpha_max) {
        _pulse_alpha = _pulse_alpha_max;
        _pulse_dir = -1;
    } else if (_pulse_alpha <= _pulse_alpha_min) {
        _pulse_alpha = _pulse_alpha_min;
        _pulse_dir = 1;
    }
    // The layer covers the whole view window: repainting all of it would
    // repaint every card under it 25 times a second.
    update(border_band());
}

void HotkeyBorderOverlay::paintEvent(QPaintEvent*) {
    if (_mode == QLatin1String("none")) return;
    const int a = _pulse_alpha;
    const bool pause = _mode == QLatin1String("pause");
    const QColor main = pause ? QColor(255, 120, 0, a) : QColor(90, 210, 255, a);
    const QColor glow =
        pause ? QColor(255, 80, 0, std::max(0, a - 80)) : QColor(50, 180, 255, std::max(0, a - 80));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const QRectF r(rect());
    QPen pen(main, 3.0);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.drawRect(r.adjusted(1.5, 1.5, -1.5, -1.5));
    pen.setColor(glow);
    pen.setWidthF(5.0);
    p.setPen(pen);
    p.drawRect(r.adjusted(2.5, 2.5, -2.5, -2.5));
}

}  // namespace velmora
