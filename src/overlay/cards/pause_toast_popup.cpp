#include "overlay/cards/pause_toast_popup.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOption>

#include "overlay/cards/outline_label.h"

namespace velmora {

QString toast_fill_color(const QString& text) {
    if (text.contains(QStringLiteral("채팅"))) return QStringLiteral("#5ad2ff");
    if (text.contains(QStringLiteral("재개"))) return QStringLiteral("#00ff7f");
    return QStringLiteral("#ff4040");
}

PauseToastPopup::PauseToastPopup(QWidget* parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("PauseToastPopup"));
    setStyleSheet(
        QStringLiteral("QFrame#PauseToastPopup{background: rgba(0, 0, 0, 185);"
                       " border: 1px solid rgba(255, 255, 255, 60);"
                       " border-radius: 10px;}"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(0);
    label_ = new OutlineLabel(QString(), this);
    QFont f = label_->font();
    f.setBold(true);
    f.setPointSize(18);
    label_->setFont(f);
    label_->setAlignment(Qt::AlignCenter);
    layout->addWidget(label_, 0, Qt::AlignCenter);
}

void PauseToastPopup::set_text(const QString& text) {
    label_->setText(text);
    label_->set_colors(QColor(toast_fill_color(text)), QColor("#000000"), 1);
    label_->adjustSize();
    adjustSize();
}

void PauseToastPopup::paintEvent(QPaintEvent* event) {
    // A translucent window skips its own style-sheet background; draw the
    // rounded backdrop explicitly so the notice stays readable over the game.
    QStyleOption opt;
    opt.initFrom(this);
    QPainter p(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
    p.end();
    QFrame::paintEvent(event);
}

}  // namespace velmora
