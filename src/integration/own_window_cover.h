#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

namespace velmora {

namespace platform {
class Desktop;
}

// Whether the program's own windows are over a part of the screen right now,
// so that a capture of the game there shows us instead. Only windows that
// stay on top (and popups) can be over the game while it is in front; a
// window that draws on a part of itself only (the cursor layer) counts with
// that part; a helper program counts with every window it shows. Physical
// screen pixels throughout.
class OwnWindowCover {
  public:
    // The part of the screen the window draws on now; nothing: none.
    using DrawnArea = std::function<std::optional<QRect>()>;

    explicit OwnWindowCover(platform::Desktop& desktop) : desktop_(desktop) {}

    void set_partly_drawn(QWidget* window, DrawnArea drawn);
    void set_helper_processes(std::function<QList<quint32>()> pids) { helpers_ = std::move(pids); }

    bool covers(const QRect& area) const;

  private:
    platform::Desktop& desktop_;
    QPointer<QWidget> partly_drawn_;
    DrawnArea drawn_;
    std::function<QList<quint32>()> helpers_;
};

}  // namespace velmora
