#include "integration/own_window_cover.h"

#include <QGuiApplication>
#include <QWindow>

#include "platform/desktop.h"

namespace velmora {

void OwnWindowCover::set_partly_drawn(QWidget* window, DrawnArea drawn) {
    partly_drawn_ = window;
    drawn_ = std::move(drawn);
}

bool OwnWindowCover::covers(const QRect& area) const {
    if (area.isEmpty()) return false;
    const QWindow* partly = partly_drawn_ ? partly_drawn_->windowHandle() : nullptr;
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        // Only windows with a native handle are asked: this creates none.
        if (!w || !w->handle() || !w->isVisible()) continue;
        if (w == partly) {
            const std::optional<QRect> drawn = drawn_ ? drawn_() : std::nullopt;
            if (drawn && drawn->intersects(area)) return true;
            continue;
        }
        const bool on_top = (w->flags() & Qt::WindowStaysOnTopHint) || w->type() == Qt::Popup ||
                            w->type() == Qt::ToolTip;
        if (!on_top) continue;
        const std::optional<platform::ScreenRect> r =
            desktop_.client_rect_on_screen(platform::WindowId(w->winId()));
        if (r && QRect(r->x, r->y, r->width, r->height).intersects(area)) return true;
    }
    if (helpers_) {
        const platform::ScreenRect screen_area{area.x(), area.y(), area.width(), area.height()};
        for (quint32 pid : helpers_())
            if (pid && desktop_.process_window_over(pid, screen_area)) return true;
    }
    return false;
}

}  // namespace velmora
