#pragma once

#include "platform/desktop.h"
#include "platform/process_name_cache.h"

#include <QHash>
#include <QString>

namespace velmora {

// Tells which window is in front and whether it belongs to the game or the
// capture program. Process names come through a short cache, which keeps the
// name lookup off most of the 50 ms ticks.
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

    int cache_size() const { return names_.size(); }
    bool cache_contains(WindowId hwnd) const { return names_.contains(hwnd); }

private:
    // The game test's answer for a window while its process name stays the
    // same, so that the class name is not asked at every tick.
    struct GameAnswer {
        QString name;
        bool game = false;
    };
    ProcessNameCache names_{CACHE_LIMIT, CACHE_DROP};
    QHash<WindowId, GameAnswer> game_answers_;
};

}  // namespace velmora
