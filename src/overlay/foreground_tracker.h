#pragma once

#include <optional>

#include "platform/desktop.h"

#include <QHash>
#include <QList>
#include <QString>

namespace velmora {

// Tells which window is in front and whether it belongs to the game or the
// capture program. A window's process name is asked once and kept while the
// window's process id stays the same: a window never changes its process, and
// a handle reused by another program shows another id. That keeps the name
// lookup off the 50 ms path.
class ForegroundTracker {
public:
    using WindowId = platform::WindowId;

    static constexpr int CACHE_LIMIT = 24;
    static constexpr int CACHE_DROP = 12;

    // File name (path removed, lower-cased) or its stem is a game client's.
    static bool is_game_process_name(const QString& exe);

    // Whether this platform reports foreground windows at all.
    bool tracks_foreground() const;

    WindowId normalize_top_hwnd(WindowId hwnd) const;
    WindowId get_foreground_hwnd() const;
    quint32 get_window_pid(WindowId hwnd) const;
    QString get_window_class_name(WindowId hwnd) const;
    QString get_process_image_name(WindowId hwnd) const;
    QString cached_process_image_name(WindowId hwnd);

    bool is_ragnarok_foreground(WindowId hwnd);
    bool is_obs_foreground(WindowId hwnd);
    // The game is in front; always true where foreground windows cannot be seen.
    bool is_ragnarok_foreground_for_dynamic_hotkey();

    int cache_size() const { return int(cache_.size()); }
    bool cache_contains(WindowId hwnd) const { return cache_.contains(hwnd); }

private:
    struct Entry {
        QString name;
        quint32 pid = 0;
        std::optional<bool> game;  // the game test's answer while the name holds
    };
    QHash<WindowId, Entry> cache_;
    QList<WindowId> insertion_order_;
};

}  // namespace velmora
