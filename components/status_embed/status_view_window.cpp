#include "status_view_window.h"

#include <QLabel>
#include <QVBoxLayout>

#include "platform/desktop.h"

namespace velmora::status_embed {

StatusViewWindow::StatusViewWindow(platform::Desktop* desktop)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      desktop_(desktop),
      text_(new QLabel(this)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("상태창 뷰"));
    setStyleSheet(
        QStringLiteral("QWidget { background: rgba(20, 20, 20, 220); } "
                       "QLabel { color: #f2f2f2; font-family: 'Malgun Gothic'; font-size: 12px; "
                       "font-weight: bold; padding: 4px 8px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
}

void StatusViewWindow::show_view(quint64 owner_hwnd) {
    show();
    const auto id = platform::WindowId(winId());
    if (desktop_) {
        if (owner_hwnd) desktop_->set_owner(id, owner_hwnd);
        desktop_->set_topmost(id);
    }
}

void StatusViewWindow::set_state_text(const QString& text) {
    if (text == text_->text()) return;  // refreshed a few times a second
    text_->setText(text);
    adjustSize();
}

}  // namespace velmora::status_embed
