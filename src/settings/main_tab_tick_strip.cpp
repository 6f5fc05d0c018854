/*
 * Paints evenly spaced one-pixel marks on a strip that lets mouse input through.
 */
#include "settings/main_tab_tick_strip.h"

#include <QPainter>

namespace velmora {

MainTabTickStrip::MainTabTickStrip(QWidget* parent) : QWidget(parent) {
    setFixedHeight(8);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

int MainTabTickStrip::mark_x(int i, int width) {
    const int span = std::max(0, width - 2 * SIDE_MARGIN - 1);
    // Adding half the divisor rounds to the nearest pixel: width 117 gives span 102 and marks at
    // 7, 33, 58, 84 and 109.
    return SIDE_MARGIN + (span * i + (MARKS - 1) / 2) / (MARKS - 1);
}

void MainTabTickStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (int i = 0; i < MARKS; ++i) p.fillRect(mark_x(i, width()), 0, 1, 6, QColor("#9a9a9a"));
}

}  // namespace velmora
