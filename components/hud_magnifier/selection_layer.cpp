#include "selection_layer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velmora::magnifier {

SelectionLayer::SelectionLayer(const QRect& client, qreal pixel_ratio)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), ratio_(pixel_ratio) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("HUD 돋보기 영역 선택"));
    setCursor(Qt::CrossCursor);
    setGeometry(client);
}

QRect SelectionLayer::area_for_drag(const QPoint& from, const QPoint& to) const {
    // Corner to corner, the release point excluded: a click without a drag has no size.
    const QRect dragged(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                        QSize(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())));
    const QRect logical = dragged & rect();
    if (logical.isEmpty()) return {};
    const QRect pixels(int(std::lround(logical.x() * ratio_)), int(std::lround(logical.y() * ratio_)),
                       int(std::lround(logical.width() * ratio_)), int(std::lround(logical.height() * ratio_)));
    if (pixels.width() < MIN_SIDE || pixels.height() < MIN_SIDE) return {};
    return pixels;
}

void SelectionLayer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    raise();
    activateWindow();
    grabKeyboard();  // Escape must reach us even if the game keeps the focus
}

void SelectionLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 110));
    p.setPen(QColor(0xFF, 0xE5, 0x8A));
    p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignTop | Qt::AlignHCenter | Qt::TextWordWrap,
               QStringLiteral("확대할 영역을 드래그하세요 (Esc: 취소)"));
    if (!dragging_) return;
    const QRect band = QRect(from_, to_).normalized();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(band, QColor(113, 231, 255, 40));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(QPen(QColor(113, 231, 255), 2));
    p.drawRect(band.adjusted(0, 0, -1, -1));
}

void SelectionLayer::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    from_ = to_ = event->position().toPoint();
    update();
}

void SelectionLayer::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    to_ = event->position().toPoint();
    update();
}

void SelectionLayer::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) return;
    dragging_ = false;
    to_ = event->position().toPoint();
    finish(area_for_drag(from_, to_));
}

void SelectionLayer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) finish({});
}

void SelectionLayer::finish(const QRect& area) {
    if (done_) return;
    done_ = true;
    releaseKeyboard();
    if (area.isEmpty())
        emit cancelled();
    else
        emit selected(area);
    close();
}

}  // namespace velmora::magnifier
